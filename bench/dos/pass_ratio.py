#!/usr/bin/env python3
"""BARECLK.COM and SPEEDTST.COM taking turns in one DOSBox at a fixed
number of cycles; prints the counts and the cost of a counted pass as a
ratio to a bare time-of-day call (bare calls a second / passes a second,
from the medians).

usage: pass_ratio.py DOSBOX SPEEDTST.COM BARECLK.COM [RUNS]
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

CYCLES = 3000


def config():
    return f"""[sdl]
output=surface
[dosbox]
machine=svga_s3
memsize=4
[cpu]
core=normal
cycles=fixed {CYCLES}
[mixer]
nosound=true
[speaker]
pcspeaker=false
[serial]
serial1=disabled
serial2=disabled
[autoexec]
"""


def counts(path, with_report):
    lines = path.read_bytes().decode("ascii").split("\r\n")
    return [float(line) for line in lines[:4]] if with_report else [float(v) for v in lines if v]


def main():
    dosbox, speedtst, bareclk = sys.argv[1:4]
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 2
    folder = Path(tempfile.mkdtemp(prefix="pass-ratio-"))
    try:
        drive = folder / "c"
        drive.mkdir()
        shutil.copy(speedtst, drive / "SPEEDTST.COM")
        shutil.copy(bareclk, drive / "BARECLK.COM")
        batch = ["@echo off"]
        for run in range(runs):
            batch += [f"BARECLK > BARE{run}.TXT", f"SPEEDTST > PASS{run}.TXT"]
        batch.append("exit")
        (drive / "RUN.BAT").write_bytes(("\r\n".join(batch) + "\r\n").encode("ascii"))
        (folder / "dosbox.conf").write_text(config())
        environment = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
                           HOME=str(folder))
        subprocess.run([dosbox, "-conf", str(folder / "dosbox.conf"), "-noconsole",
                        "-c", f"mount c {drive}", "-c", "c:", "-c", "RUN.BAT"],
                       env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT,
                       stdin=subprocess.DEVNULL, timeout=60 + 20 * runs, check=True)
        bare = [c for run in range(runs) for c in counts(drive / f"BARE{run}.TXT", False)]
        passes = [c for run in range(runs) for c in counts(drive / f"PASS{run}.TXT", True)]
    finally:
        shutil.rmtree(folder)
    print(f"cycles=fixed {CYCLES}, {runs} runs of each")
    print("bare 2Ch calls a second:", " ".join(f"{c:.0f}" for c in bare))
    print("counted passes a second:", " ".join(f"{c:.0f}" for c in passes))
    # Medians: a second spans 18 or 19 clock ticks, and DOSBox's first
    # second may be slow while it starts.
    bare_median = statistics.median(bare)
    pass_median = statistics.median(passes)
    print(f"medians: {bare_median:.0f} bare calls, {pass_median:.0f} passes; "
          f"a counted pass costs {bare_median / pass_median:.3f} bare calls")
    return 0


if __name__ == "__main__":
    sys.exit(main())
