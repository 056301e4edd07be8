#!/usr/bin/env python3
"""Runs the program with standard input from /dev/zero and standard output
to a file, sends it a signal once its first sample line is there, and
prints how it ended as its wait status tells: "exit N" or "signal N" (a
shell's $? tells the two apart for no number above 128).

Usage: signal_status.py PROGRAM SIGNAL_NUMBER OUTPUT_FILE
"""
import os
import subprocess
import sys
import time

program, number, output = sys.argv[1], int(sys.argv[2]), sys.argv[3]
with open("/dev/zero", "rb") as zero, open(output, "wb") as out:
    child = subprocess.Popen([program], stdin=zero, stdout=out)
deadline = time.monotonic() + 30
while b"\r\n" not in open(output, "rb").read():
    if time.monotonic() > deadline or child.poll() is not None:
        sys.exit("no sample line came")
    time.sleep(0.05)
os.kill(child.pid, number)
_, status = os.waitpid(child.pid, 0)
if os.WIFSIGNALED(status):
    print(f"signal {os.WTERMSIG(status)}")
else:
    print(f"exit {os.WEXITSTATUS(status)}")
