"""Runs the program with standard output on a pseudo-terminal that hangs up
after the first sample: each write then fails with EIO, a device error, so
the run ends at its next output with exit code 0 instead of going on.

Usage: hung_up_terminal.py PROGRAM TERM controlling|other
  controlling: the terminal is the program's controlling terminal and
  SIGHUP is inherited ignored, as under nohup; other: it is not.
"""
import fcntl
import os
import re
import signal
import subprocess
import sys
import termios
import time

program, term, kind = sys.argv[1:]
master, slave = os.openpty()


def become_session_leader():
    os.setsid()
    if kind == "controlling":
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        signal.signal(signal.SIGHUP, signal.SIG_IGN)


CONTROLS = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]|\x1b[()][0-9A-Za-z]|[\x00-\x1f]")

started = time.monotonic()
with open("/dev/zero", "rb") as zero:
    run = subprocess.Popen([program], stdin=zero, stdout=slave, preexec_fn=become_session_leader,
                           env={"TERM": term, "PATH": "/usr/bin:/bin"})
os.close(slave)
shown = b""
while not re.search(rb"[0-9]", CONTROLS.sub(b"", shown)):  # the first sample's digits
    if time.monotonic() - started > 20:
        sys.exit("FAIL no sample was written")
    shown += os.read(master, 4096)
os.close(master)  # the hangup
hung_up = time.monotonic()
status = run.wait(timeout=30)
ended = time.monotonic()
report = (f"{kind} terminal, TERM={term}: exit status {status}, "
          f"ended {ended - hung_up:.1f} s after the hangup, {ended - started:.1f} s after the start")
# A run that went on would last its seven seconds or more of the clock, on
# any machine: from its first second's edge to the end of its fourth count.
good = status == 0 and ended - started < 7
print(("ok   " if good else "FAIL ") + report)
sys.exit(0 if good else 1)
