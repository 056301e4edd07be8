"""The Wine prefix that the Windows tests share: made afresh for a run,
with one Wine session started and kept for the whole run (create WINEBOOT),
then its server stopped and the prefix removed (stop).

Without a session kept open, the first programs of the run start one
together, and Wine's server ends the session a few seconds after the last
Windows program, ending every process a little later: a program started by
a test in either moment may fail to start (cmd has been seen to fail to
start, and to fail to start the program, with errorlevel 9009)."""

import os
import shutil
import subprocess
import sys

from wine_runs import WINE, wine_environment

prefix = os.environ["WINEPREFIX"]
server = os.environ.get("WINESERVER", "wineserver")
if sys.argv[1] == "create":
    subprocess.run([server, "--kill"], env=wine_environment(), timeout=60)  # one left by a run cut short
    shutil.rmtree(prefix, ignore_errors=True)
    os.makedirs(prefix)
    subprocess.run([sys.argv[2], "--init"], env=wine_environment(), start_new_session=True,
                   timeout=240, check=True)
    # The registry is written out when the server ends.
    subprocess.run([server, "--wait"], env=wine_environment(), timeout=120)
    if not os.path.exists(os.path.join(prefix, "system.reg")):
        sys.exit(1)
    # A server that stays until stop, and its session started: the first
    # program of a session waits for the session's start-up to finish.
    # Neither holds the test's output open: ctest would wait for them.
    quiet = {"stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL,
             "stderr": subprocess.DEVNULL}
    subprocess.run([server, "--persistent"], env=wine_environment(), timeout=60, check=True,
                   **quiet)
    started = subprocess.run([WINE, "cmd", "/c", "exit"], env=wine_environment(),
                             start_new_session=True, timeout=240, **quiet)
    sys.exit(started.returncode)
else:
    subprocess.run([server, "--kill"], env=wine_environment(), timeout=60)
    shutil.rmtree(prefix, ignore_errors=True)
