#!/usr/bin/python3
"""Runs SPEEDTST.COM in Debian's DOSBox at a range of fixed cycle settings and
writes what it counted and rated there: web/calibration.json (which the page
labels its speeds with), web/calibration.png (the average count against the
cycles, the band limits marked) and the table in docs/dos.md.

usage: web/calibrate.py   (builds SPEEDTST.COM first)

Debian's python3, for python3-matplotlib.
"""
import hashlib
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests"))
import transcript  # noqa: E402  (the rating table and the transcript check)

sys.path.insert(0, str(ROOT / "tests" / "dos"))
import headless_dosbox  # noqa: E402

WEB = ROOT / "web"
GRID = [200, 300, 500, 1000, 2000, 3000, 5000, 10000, 20000]
PARALLEL_RUNS = 4
DOSBOX_TIMEOUT = 120  # seconds; a run lasts about eight
TABLE_BEGIN = "<!-- calibration table: written by web/calibrate.py -->"
TABLE_END = "<!-- end of calibration table -->"

def run_at(cycles, program):
    folder = Path(tempfile.mkdtemp(prefix=f"calibrate-{cycles}-"))
    try:
        drive = headless_dosbox.drive_in(folder)
        shutil.copy(program, drive / "SPEEDTST.COM")
        # The PC the page emulates.
        settings = headless_dosbox.config(f"fixed {cycles}", memsize=16)
        headless_dosbox.run("dosbox", folder, ["@echo off", "SPEEDTST > OUT.TXT", "exit"],
                            settings, DOSBOX_TIMEOUT)
        return (drive / "OUT.TXT").read_bytes()
    finally:
        shutil.rmtree(folder)


def measured(cycles, output):
    problems = transcript.check(output)
    if problems:
        raise SystemExit(f"at {cycles} cycles: {problems}")
    lines = transcript.transcript_lines(output)
    rating = re.fullmatch(r"The Speed is About +(\S+) ", lines[-1]).group(1)
    return {
        "cycles": cycles,
        "counts": [int(transcript.value_of(line)) for line in lines[:4]],
        "average": transcript.value_of(lines[4]),
        "rating": int(float(rating)),
        "transcript": output.decode("ascii"),
    }


def bands():
    """The rating table for the page's chart: each band's lower and upper
    limit (null for none) and its rating."""
    return [[low, None if high == float("inf") else high, rating]
            for low, _, high, _, rating in transcript.BANDS]


def pyplot():
    """matplotlib's plotting, checked for before anything is run."""
    try:
        import matplotlib
    except ImportError:
        raise SystemExit("web/calibrate.py needs matplotlib: apt-get install python3-matplotlib "
                         "(for Debian's /usr/bin/python3); nothing was run or written")
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    return plt


def plot(plt, runs, speeds):
    """The plot as the bytes of a PNG file."""
    figure, axes = plt.subplots(figsize=(8, 5.5), dpi=100)
    for limit in transcript.band_limits():
        axes.axhline(limit, color="#bbbbbb", linewidth=0.7, zorder=1)
    for low, _, high, _, rating in transcript.BANDS:
        top = high if high != float("inf") else low * 1.6
        if rating in (1, 2, 4, 8, 12, 16, 18, 32, 100):
            axes.text(1.01, (low * top) ** 0.5, f"rates {rating}", transform=axes.get_yaxis_transform(),
                      fontsize=7, va="center", color="#666666")
    cycles = [run["cycles"] for run in runs]
    averages = [run["average"] for run in runs]
    axes.plot(cycles, averages, "o-", color="#1f5fa0", zorder=3, label="average count (DOSBox)")
    for speed in speeds:
        run = next(run for run in runs if run["cycles"] == speed["cycles"])
        axes.annotate(speed["pc"], (run["cycles"], run["average"]), textcoords="offset points",
                      xytext=(6, -12), fontsize=7, color="#333333")
    axes.set_xscale("log")
    axes.set_yscale("log")
    axes.set_xlabel("DOSBox cycles (fixed)")
    axes.set_ylabel("average count a second")
    axes.set_title("SPEEDTST.COM in DOSBox: the average count, and the band limits of the rating")
    axes.title.set_fontsize(10)
    axes.legend(loc="upper left", fontsize=8)
    figure.tight_layout()
    png = io.BytesIO()
    figure.savefig(png, format="png")
    return png.getvalue()


def markdown_table(runs, dosbox):
    rows = [f"Measured in {dosbox} (`machine=svga_s3`, `core=normal`, `cycles=fixed N`):", "",
            "| cycles | counts | average | rating |", "|---:|---|---:|---:|"]
    for run in runs:
        counts = ", ".join(str(count) for count in run["counts"])
        average = transcript.number_text(run["average"]).strip()
        rows.append(f"| {run['cycles']} | {counts} | {average} | {run['rating']} |")
    return "\n".join(rows)


def with_table(text, table):
    begin = text.find(TABLE_BEGIN)
    end = text.find(TABLE_END)
    if begin < 0 or end < begin:
        raise SystemExit(f"docs/dos.md lacks the lines {TABLE_BEGIN} and {TABLE_END}")
    begin += len(TABLE_BEGIN)
    return text[:begin] + "\n" + table + "\n" + text[end:]


def write_all(files):
    """Each file through a new one beside it, put in its place only once
    every new one is written: a failure leaves every file as it was."""
    written = []
    try:
        for path, data in files.items():
            new = path.with_name(path.name + ".new")
            written.append(new)
            new.write_bytes(data)
    except OSError:
        for new in written:
            new.unlink(missing_ok=True)
        raise
    for path in files:
        os.replace(path.with_name(path.name + ".new"), path)


def main():
    plt = pyplot()
    table_file = ROOT / "docs" / "dos.md"
    with_table(table_file.read_text(), "")
    version = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", "dosbox"],
                             capture_output=True, text=True).stdout
    if not version or shutil.which("dosbox") is None:
        raise SystemExit("web/calibrate.py needs Debian's dosbox: apt-get install dosbox")
    dosbox = f"Debian's DOSBox {version}"
    subprocess.run(["cmake", "--preset", "dos"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "dos", "--target", "speedtst"], cwd=ROOT,
                   check=True)
    program = ROOT / "build" / "dos" / "SPEEDTST.COM"
    speeds = json.loads((WEB / "speeds.json").read_text())["speeds"]
    settings = sorted(set(GRID) | {speed["cycles"] for speed in speeds})
    with ThreadPoolExecutor(PARALLEL_RUNS) as pool:
        outputs = list(pool.map(lambda cycles: run_at(cycles, program), settings))
    runs = [measured(cycles, output) for cycles, output in zip(settings, outputs)]
    measured_program = hashlib.sha256(program.read_bytes()).hexdigest()
    calibration = json.dumps(
        {"dosbox": dosbox, "speedtst_com_sha256": measured_program, "bands": bands(), "runs": runs},
        indent=1) + "\n"
    write_all({
        WEB / "calibration.json": calibration.encode(),
        WEB / "calibration.png": plot(plt, runs, speeds),
        table_file: with_table(table_file.read_text(), markdown_table(runs, dosbox)).encode(),
    })
    for run in runs:
        print(f"{run['cycles']:6} cycles: {run['counts']} average {run['average']} "
              f"rating {run['rating']}")


if __name__ == "__main__":
    main()
