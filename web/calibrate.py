#!/usr/bin/python3
"""The calibration, in one command: lays out the page (web/build.sh), then,
all at once, runs SPEEDTST.COM

- on the page's own emulator, the DOSBox of the emulators package under
  Node, with the page's settings (web/dos-config.js): once at each setting
  of the grid and PRESET_RUNS times at each speed of the page;
- in Debian's DOSBox, once at each of those settings, for DOSBox's users;
- on the page itself in headless Chromium at PICTURE_CYCLES, for the
  README's picture;

and asks the page's emulated PC what it is (VER, INT 11h, the x87). Writes,
all or none: web/calibration.json (the page's emulator: the page's speeds,
its chart, the picture's run), web/calibration-dosbox.json (Debian's
DOSBox), the plot web/calibration.png, the picture docs/run.png, and the
measured passages of README.md, docs/*.md and web/index.html (see
web/measured_text.py).

usage: web/calibrate.py               measure, and write everything
       web/calibrate.py --documents   only write the passages again, from
                                      the measurement files as they are

Debian's python3, with python3-matplotlib, dosbox, nodejs, npm, chromium,
chromium-driver and python3-selenium.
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

sys.path.insert(0, str(ROOT / "web"))
import measured_text  # noqa: E402
from page_runner import PageRunner  # noqa: E402  (a run on the page in Chromium)

WEB = ROOT / "web"
SITE = ROOT / "build" / "calibration-site"
DOS_BUILD = ROOT / "build" / "dos"
EMULATOR = WEB / "node_modules" / "emulators"
GRID = [200, 300, 500, 1000, 2000, 3000, 5000, 10000, 20000]
PRESET_RUNS = 8
PICTURE_CYCLES = 750  # the IBM PC/AT
PARALLEL_RUNS = 8  # each run is paced by the emulated clock and mostly waits
RUN_TIMEOUT = 180  # seconds; a run lasts about eight
# PROBE.COM: writes Y or N for the coprocessor bit of INT 11h's equipment
# word, then Y or N for an x87 that answers FNINIT and FNSTSW with 0.
PROBE = bytes.fromhex(
    "cd11" "b24e" "a802" "7402" "b259" "b402" "cd21"  # int 11h; dl = al & 2 ? 'Y' : 'N'; write dl
    "dbe3" "c70680015a5a" "dd3e8001"  # fninit; mov word [180h], 5A5Ah; fnstsw [180h]
    "b24e" "803e800100" "7502" "b259" "b402" "cd21"  # dl = byte [180h] == 0 ? 'Y' : 'N'; write dl
    "b8004c" "cd21")  # exit 0
ENDS_IN_NUMBER_TEXT = re.compile(r"(^|About )[ -][0-9.E+-]*[0-9]$")  # as web/screen-text.js


def check_tools():
    try:
        import matplotlib  # noqa: F401
    except ImportError:
        raise SystemExit("web/calibrate.py needs matplotlib: apt-get install python3-matplotlib "
                         "(for Debian's /usr/bin/python3); nothing was run or written")
    for tool, package in (("dosbox", "dosbox"), ("node", "nodejs"), ("chromium", "chromium")):
        if shutil.which(tool) is None:
            raise SystemExit(f"web/calibrate.py needs {tool}: apt-get install {package}")


def measured(cycles, output):
    problems = transcript.check(output)
    if problems:
        raise SystemExit(f"at {cycles} cycles: {output!r}: {problems}")
    lines = transcript.transcript_lines(output)
    rating = re.fullmatch(r"The Speed is About +(\S+) ", lines[-1]).group(1)
    return {"counts": [int(transcript.value_of(line)) for line in lines[:4]],
            "average": transcript.value_of(lines[4]), "rating": int(float(rating))}


def node_run(cycles, folder=DOS_BUILD, own_batch=False):
    """What SCRNTEXT.COM (or the own batch file) wrote on the page's emulator."""
    command = ["node", str(WEB / "node-run.mjs"), str(EMULATOR / "dist"), str(folder), str(cycles)]
    done = subprocess.run(command + (["--own-batch"] if own_batch else []), capture_output=True,
                          timeout=RUN_TIMEOUT)
    if done.returncode != 0:
        raise SystemExit(f"the page's emulator at {cycles} cycles: {done.stderr.decode(errors='replace')}")
    return done.stdout


def page_conf():
    """The page's DOSBox configuration, N for its cycles."""
    script = ('import { readFileSync } from "node:fs";'
              f'const source = readFileSync({json.dumps(str(WEB / "dos-config.js"))}, "utf8");'
              'const { dosboxConf } = await import(`data:text/javascript,${encodeURIComponent(source)}`);'
              'process.stdout.write(dosboxConf("N"));')
    return subprocess.run(["node", "--input-type=module", "-e", script], capture_output=True, text=True,
                          check=True).stdout


def page_emulator_run(cycles):
    screen = node_run(cycles).decode("ascii").split("\r\n")[:-1]
    text = "".join(f"{line} \r\n" if ENDS_IN_NUMBER_TEXT.search(line) else f"{line}\r\n" for line in screen)
    return measured(cycles, text.encode("ascii"))


def probe_page_emulator():
    """What the page's emulated PC says it is."""
    folder = Path(tempfile.mkdtemp(prefix="calibrate-probe-"))
    try:
        (folder / "PROBE.COM").write_bytes(PROBE)
        (folder / "RUN.BAT").write_bytes(b"@echo off\r\nVER > VER.TXT\r\nPROBE > SCREEN.TXT\r\n"
                                         b"TYPE VER.TXT >> SCREEN.TXT\r\necho done> DONE.TXT\r\n"
                                         b":idle\r\npause > NUL\r\ngoto idle\r\n")
        answer = node_run(1000, folder, own_batch=True).decode("ascii")
    finally:
        shutil.rmtree(folder)
    match = re.fullmatch(r"([YN])([YN])\s*(\S.*?)\s*", answer, re.DOTALL)
    if not match:
        raise SystemExit(f"the page's emulated PC answered the probe with {answer!r}")
    return {"equipment_coprocessor": match.group(1) == "Y", "x87_answers": match.group(2) == "Y",
            "ver": match.group(3)}


def dosbox_run(cycles):
    folder = Path(tempfile.mkdtemp(prefix=f"calibrate-{cycles}-"))
    try:
        drive = headless_dosbox.drive_in(folder)
        shutil.copy(DOS_BUILD / "SPEEDTST.COM", drive / "SPEEDTST.COM")
        settings = headless_dosbox.config(f"fixed {cycles}", memsize=16, cputype="386")
        headless_dosbox.run("dosbox", folder, ["@echo off", "SPEEDTST > OUT.TXT", "exit"], settings, RUN_TIMEOUT)
        return measured(cycles, (drive / "OUT.TXT").read_bytes())
    finally:
        shutil.rmtree(folder)


def picture_run():
    with PageRunner(SITE) as page:
        png, written = page.run(PICTURE_CYCLES)
    return png, {"cycles": PICTURE_CYCLES, **measured(PICTURE_CYCLES, written),
                 "transcript": written.decode("ascii"), "png_sha256": hashlib.sha256(png).hexdigest()}


def source_of(package):
    """The address of the package's source, as its package.json names it."""
    url = package["repository"]["url"]
    return re.sub(r"^git\+|\.git$", "", url)


def bands():
    """The rating table for the page's chart: each band's lower and upper
    limit (null for none) and its rating."""
    return [[low, None if high == float("inf") else high, rating]
            for low, _, high, _, rating in transcript.BANDS]


def plot(page, dosbox, speeds):
    """The plot, as the bytes of a PNG file."""
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    figure, axes = plt.subplots(figsize=(8, 5.5), dpi=100)
    for limit in transcript.band_limits():
        axes.axhline(limit, color="#bbbbbb", linewidth=0.7, zorder=1)
    for low, _, high, _, rating in transcript.BANDS:
        top = high if high != float("inf") else low * 1.6
        if rating in (1, 2, 4, 8, 12, 16, 18, 32, 100):
            axes.text(1.01, (low * top) ** 0.5, f"rates {rating}", transform=axes.get_yaxis_transform(),
                      fontsize=7, va="center", color="#666666")
    for calibration, style, label in ((dosbox, "s--", dosbox["dosbox"]),
                                      (page, "o-", f"the page's emulator, {page['dosbox']}")):
        cycles = [entry["cycles"] for entry in calibration["settings"]]
        means = [sum(measured_text.averages(entry)) / len(entry["runs"]) for entry in calibration["settings"]]
        axes.plot(cycles, means, style, zorder=3, label=f"average count, {label}",
                  color="#1f5fa0" if calibration is page else "#b8320d", markersize=4)
    for speed in speeds:
        entry = measured_text.setting(page, speed["cycles"])
        axes.annotate(speed["pc"], (speed["cycles"], min(measured_text.averages(entry))),
                      textcoords="offset points", xytext=(6, -12), fontsize=7, color="#333333")
    axes.set_xscale("log")
    axes.set_yscale("log")
    axes.set_xlabel("DOSBox cycles (fixed)")
    axes.set_ylabel("average count a second")
    axes.set_title("SPEEDTST.COM: the average count, and the band limits of the rating")
    axes.title.set_fontsize(10)
    axes.legend(loc="upper left", fontsize=8)
    figure.tight_layout()
    png = io.BytesIO()
    figure.savefig(png, format="png")
    return png.getvalue()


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


def documents(*measurements):
    """Each document with its measured passages written anew from the
    measurements (calibration, Debian's DOSBox, the speeds)."""
    written = measured_text.passages(*measurements)
    return {ROOT / name: measured_text.rewritten((ROOT / name).read_text(), written).encode()
            for name in measured_text.DOCUMENTS}


def as_json(data):
    return (json.dumps(data, indent=1) + "\n").encode()


def measure():
    check_tools()
    subprocess.run([WEB / "build.sh", SITE, DOS_BUILD], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    speeds = json.loads((WEB / "speeds.json").read_text())["speeds"]
    presets = [speed["cycles"] for speed in speeds]
    settings = sorted(set(GRID) | set(presets))
    with ThreadPoolExecutor(PARALLEL_RUNS) as pool:
        picture = pool.submit(picture_run)  # the longest, first
        probe = pool.submit(probe_page_emulator)
        page_runs = {cycles: [pool.submit(page_emulator_run, cycles)
                              for _ in range(PRESET_RUNS if cycles in presets else 1)] for cycles in settings}
        dosbox_runs = {cycles: pool.submit(dosbox_run, cycles) for cycles in settings}
        page_settings = [{"cycles": cycles, "runs": [run.result() for run in runs]}
                         for cycles, runs in page_runs.items()]
        dosbox_settings = [{"cycles": cycles, "runs": [run.result()]} for cycles, run in dosbox_runs.items()]
        png, picture_record = picture.result()
        machine = probe.result()
    program = hashlib.sha256((DOS_BUILD / "SPEEDTST.COM").read_bytes()).hexdigest()
    package = json.loads((EMULATOR / "package.json").read_text())
    version = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", "dosbox"],
                             capture_output=True, text=True, check=True).stdout
    page = {"dosbox": f"js-dos's DOSBox (emulators {package['version']})",
            "emulator": {"name": "js-dos's DOSBox", "package": package["name"], "version": package["version"],
                         "source": source_of(package), "ver": machine["ver"]},
            "coprocessor": machine["equipment_coprocessor"] and machine["x87_answers"], "machine": machine,
            "dosbox_conf": page_conf(), "speedtst_com_sha256": program, "bands": bands(),
            "picture": picture_record, "settings": page_settings}
    dosbox = {"dosbox": f"Debian's DOSBox {version}", "speedtst_com_sha256": program, "settings": dosbox_settings}
    write_all({measured_text.PAGE_CALIBRATION: as_json(page), measured_text.DOSBOX_CALIBRATION: as_json(dosbox),
               WEB / "calibration.png": plot(page, dosbox, speeds), ROOT / "docs" / "run.png": png,
               **documents(page, dosbox, speeds)})
    for entry in page_settings:
        print(f"{entry['cycles']:6} cycles: averages {measured_text.spread(entry)}, "
              f"rating {measured_text.rated(entry)}{measured_text.edge_note(entry)}")
    print(f"the picture: {picture_record['cycles']} cycles, rating {picture_record['rating']}")


def main():
    if sys.argv[1:] == ["--documents"]:
        write_all(documents(*measured_text.load()))
    elif sys.argv[1:]:
        raise SystemExit(__doc__)
    else:
        measure()


if __name__ == "__main__":
    main()
