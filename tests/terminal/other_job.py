#!/usr/bin/env python3
"""Another job in the run's session: at the tmux channel "take" it makes
itself the terminal's foreground (the run goes on in the background, not
stopped), writes on its first row and makes the file "taken"; at "give" it
gives the foreground back to the run's process group.

Usage (in the pane, before the run): other_job.py WORK &
"""
import os
import signal
import subprocess
import sys

work = sys.argv[1]
os.setpgid(0, 0)
signal.signal(signal.SIGTTOU, signal.SIG_IGN)  # it takes the foreground from the background
subprocess.run(["tmux", "wait-for", "take"], check=True)
tty = os.open("/dev/tty", os.O_RDWR)
os.tcsetpgrp(tty, os.getpgrp())
os.write(tty, b"\033[H\033[Kthe other job's text\r\n")
open(os.path.join(work, "taken"), "w").close()
subprocess.run(["tmux", "wait-for", "give"])
try:
    with open(os.path.join(work, "pid")) as pid:
        os.tcsetpgrp(tty, int(pid.read()))
except OSError:
    pass  # the run has ended
