#!/usr/bin/env python3
"""BARECLK.COM and SPEEDTST.COM taking turns in one DOSBox at a fixed
number of cycles, at each of the speeds measured; prints the counts and the
cost of a counted pass as a ratio to a bare time-of-day call (bare calls a
second / passes a second, from the medians), and writes them to MEASUREMENT (JSON), where
the documents take their figures from.

usage: pass_ratio.py DOSBOX SPEEDTST.COM BARECLK.COM MEASUREMENT [RUNS]
"""

import json
import shutil
import statistics
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent.parent / "tests" / "dos"))
import headless_dosbox  # noqa: E402

# The speed the figures are given at, and the IBM PC/XT's and PC/AT's.
SPEEDS = (3000, 240, 750)


def counts(path, with_report):
    lines = path.read_bytes().decode("ascii").split("\r\n")
    return [float(line) for line in lines[:4]] if with_report else [float(v) for v in lines if v]


def measure(dosbox, speedtst, bareclk, cycles, runs):
    """The bare calls' and the counted passes' counts at cycles."""
    folder = Path(tempfile.mkdtemp(prefix="pass-ratio-"))
    try:
        drive = headless_dosbox.drive_in(folder)
        shutil.copy(speedtst, drive / "SPEEDTST.COM")
        shutil.copy(bareclk, drive / "BARECLK.COM")
        batch = ["@echo off"]
        for run in range(runs):
            batch += [f"BARECLK > BARE{run}.TXT", f"SPEEDTST > PASS{run}.TXT"]
        batch.append("exit")
        headless_dosbox.run(dosbox, folder, batch, headless_dosbox.config(f"fixed {cycles}"),
                            120 + 40 * runs)
        bare = [c for run in range(runs) for c in counts(drive / f"BARE{run}.TXT", False)]
        passes = [c for run in range(runs) for c in counts(drive / f"PASS{run}.TXT", True)]
    finally:
        shutil.rmtree(folder)
    return bare, passes


def report(cycles, runs, bare, passes):
    """Prints the counts and the ratio; the figures of the measurement."""
    print(f"cycles=fixed {cycles}, {runs} runs of each")
    print("  bare 2Ch calls a second:", " ".join(f"{c:.0f}" for c in bare))
    print("  counted passes a second:", " ".join(f"{c:.0f}" for c in passes))
    # Medians: a second spans 18 or 19 clock ticks, and DOSBox's first
    # second may be slow while it starts.
    bare_median = statistics.median(bare)
    pass_median = statistics.median(passes)
    ratio = round(bare_median / pass_median, 3)
    print(f"  medians: {bare_median:.0f} bare calls, {pass_median:.0f} passes; "
          f"a counted pass costs {ratio:.3f} bare calls")
    return {"cycles": cycles, "bare_calls": bare, "passes": passes,
            "bare_median": bare_median, "pass_median": pass_median, "ratio": ratio}


def main():
    dosbox, speedtst, bareclk, measurement = sys.argv[1:5]
    runs = int(sys.argv[5]) if len(sys.argv) > 5 else 2
    with ThreadPoolExecutor(len(SPEEDS)) as pool:
        measured = list(pool.map(lambda cycles: measure(dosbox, speedtst, bareclk, cycles, runs),
                                 SPEEDS))
    figures = [report(cycles, runs, bare, passes)
               for cycles, (bare, passes) in zip(SPEEDS, measured)]
    Path(measurement).write_text(json.dumps(
        {"source": "bench/dos/pass_ratio.py in Debian's DOSBox, cycles=fixed", "runs": runs,
         "speeds": figures}, indent=1) + "\n")
    print(f"written to {measurement}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
