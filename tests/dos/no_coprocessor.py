#!/usr/bin/env python3
"""SPEEDTST.COM on a 386 without a coprocessor: DOSBox-X (the emulators
package, under Node) with cputype=386 and fpu=false. The emulated PC must
answer no x87 instruction, and the run must write a whole transcript.

usage: no_coprocessor.py NODE EMULATORS_DIST SPEEDTST.COM PCSTATE.COM
Ends with 77 (skipped) when the emulators package is not installed.
"""

import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
import transcript  # noqa: E402

CONFIG = """[dosbox]
machine=svga_s3
memsize=16
[cpu]
core=normal
cputype=386
fpu=false
cycles=fixed 3000
[autoexec]
mount c .
c:
RUN.BAT
"""

# Without IF and GOTO, which DOSBox-X's shell does not get through here; it
# ends waiting for keys, which keeps the emulated PC running until Node has
# read the files.
BATCH = [
    "@echo off",
    "PCSTATE COPROCESSOR X87.TXT",
    "PCSTATE RUN SPEEDTST.COM RC.TXT > OUT.TXT",
    "echo done> DONE.TXT",
    ":idle",
    "pause > NUL",
    "goto idle",
]


def main():
    node, dist, speedtst, pcstate = sys.argv[1:5]
    if not (Path(dist) / "emulators.js").exists():
        print(f"{dist}/emulators.js is missing: npm ci --prefix web installs it")
        return 77
    folder = Path(tempfile.mkdtemp(prefix="dosbox-x-"))
    try:
        drive = folder / "c"
        drive.mkdir()
        shutil.copy(speedtst, drive / "SPEEDTST.COM")
        shutil.copy(pcstate, drive / "PCSTATE.COM")
        (drive / "RUN.BAT").write_bytes(("\r\n".join(BATCH) + "\r\n").encode("ascii"))
        (folder / "dosbox-x.conf").write_text(CONFIG)
        finished = subprocess.run([node, str(HERE / "dosbox_x_run.cjs"), dist,
                                   str(folder / "dosbox-x.conf"), str(drive),
                                   "X87.TXT", "OUT.TXT", "RC.TXT"], timeout=150).returncode == 0
        seen = {name: (drive / name).read_bytes() if (drive / name).exists() else None
                for name in ("X87.TXT", "OUT.TXT", "RC.TXT")}
    finally:
        shutil.rmtree(folder)
    problems = [] if finished else ["the batch file did not get to its end"]
    if seen["X87.TXT"] != b"coprocessor none\r\n":
        problems.append(f"the emulated PC's coprocessor: {seen['X87.TXT']!r}")
    if seen["RC.TXT"] != b"exit 0\r\n":
        problems.append(f"exit code: {seen['RC.TXT']!r}")
    problems += transcript.check(seen["OUT.TXT"] or b"")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
