#!/usr/bin/env python3
"""A stop and a continue while a line waits to be written (standard output a
full pipe) interrupt the write: it goes on after them, and once the pipe is
read the run's whole transcript comes, with exit code 0.

Usage: interrupted_write.py PROGRAM TRANSCRIPT_CHECK
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

from full_pipe import full_pipe, state_of, wait_until_waiting_in

program, transcript = sys.argv[1], sys.argv[2]
read_end, write_end, filled = full_pipe()
with open("/dev/zero", "rb") as zero:
    child = subprocess.Popen([program], stdin=zero, stdout=write_end)
os.close(write_end)
wait_until_waiting_in(child.pid, "pipe_write")
os.kill(child.pid, signal.SIGSTOP)
deadline = time.monotonic() + 30
while state_of(child.pid) != "T":
    if time.monotonic() > deadline:
        raise SystemExit("FAIL the run did not stop")
    time.sleep(0.01)
os.kill(child.pid, signal.SIGCONT)
wait_until_waiting_in(child.pid, "pipe_write")
with os.fdopen(read_end, "rb") as pipe:
    written = pipe.read()[filled:]
status = child.wait(timeout=30)
with tempfile.NamedTemporaryFile() as out:
    out.write(written)
    out.flush()
    whole = subprocess.run([sys.executable, transcript, out.name]).returncode == 0
print(("ok   " if status == 0 else "FAIL ") + f"exit code {status}")
print(("ok   " if whole else "FAIL ") + "the whole transcript after the stop and continue")
sys.exit(status != 0 or not whole)
