#!/usr/bin/python3
"""A picture of a run on the page: lays out the page (web/build.sh), runs
SPEEDTST.COM on it in Debian's headless Chromium at one of the page's
speeds, and writes what the emulated screen shows at the end of the run,
pixel for pixel, as a PNG; prints what the run wrote. web/calibrate.py
makes the README's picture, docs/run.png, the same way and notes its run.

usage: scripts/screenshot.py CYCLES FILE

Needs what the page's tests need: nodejs, npm, chromium, chromium-driver and
python3-selenium (Debian's python3).
"""
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "web"))
from page_runner import PageRunner  # noqa: E402


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    cycles, target = int(sys.argv[1]), Path(sys.argv[2])
    subprocess.run([ROOT / "web" / "build.sh"], check=True, stdout=subprocess.DEVNULL)
    with PageRunner(ROOT / "build" / "web") as page:
        png, written = page.run(cycles)
    target.parent.mkdir(parents=True, exist_ok=True)
    target.write_bytes(png)
    print(written.decode("latin-1"), end="")
    print(f"the screen at the end of the run is in {target}")


if __name__ == "__main__":
    main()
