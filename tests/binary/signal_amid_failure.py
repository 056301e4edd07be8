#!/usr/bin/env python3
"""A signal sent while the failure line is being written does not cut it.
The run's standard output is a full pipe, so the line "ERROR" waits to be
written; a SIGTERM sent then is held back, and once the pipe is read the
line and the bell come whole and the run ends with exit code 0. The
failure is a device error (standard input a directory, whose first read
fails) or a real arithmetic fault (while the run waits for its input).
A real arithmetic fault while the failure line waits is a failure met in
the midst of one: the run ends at once, with nothing more written.

Usage: signal_amid_failure.py PROGRAM
"""
import os
import signal
import subprocess
import sys
import tempfile

from fault_injection import real_fault
from full_pipe import full_pipe, wait_until_waiting_in

program = sys.argv[1]
failures = 0


def run_failing_on_a_directory():
    """A run whose failure line waits on a full pipe; the pipe and its fill."""
    read_end, write_end, filled = full_pipe()
    with tempfile.TemporaryDirectory() as directory:
        input_fd = os.open(directory, os.O_RDONLY)
        child = subprocess.Popen([program], stdin=input_fd, stdout=write_end)
        os.close(input_fd)
    os.close(write_end)
    wait_until_waiting_in(child.pid, "pipe_write")
    return child, read_end, filled


def check_failure_line(name, child, read_end, filled):
    global failures
    os.kill(child.pid, signal.SIGTERM)
    with os.fdopen(read_end, "rb") as pipe:
        written = pipe.read()[filled:]
    status = child.wait(timeout=30)
    if status == 0 and written == b"ERROR\r\n\a":
        print(f"ok   {name}: the failure line whole, exit code 0")
        return
    print(f"FAIL {name}: status {status}, after the pipe's bytes {written!r}")
    failures += 1


child, read_end, filled = run_failing_on_a_directory()
check_failure_line("a device error", child, read_end, filled)

child, read_end, filled = run_failing_on_a_directory()
real_fault(child.pid)
try:
    status = child.wait(timeout=30)  # the pipe still full
except subprocess.TimeoutExpired:
    child.kill()
    status = "still running"
with os.fdopen(read_end, "rb") as pipe:
    written = pipe.read()[filled:]
if status == 0 and written == b"":
    print("ok   a real fault amid the failure line: the run ends at once, exit code 0")
else:
    print(f"FAIL a real fault amid the failure line: status {status}, written {written!r}")
    failures += 1

read_end, write_end, filled = full_pipe()
input_read, input_write = os.pipe()  # never written: the run waits for its first key
child = subprocess.Popen([program], stdin=input_read, stdout=write_end)
os.close(input_read)
os.close(write_end)
wait_until_waiting_in(child.pid, "pipe_read")
real_fault(child.pid)
wait_until_waiting_in(child.pid, "pipe_write")
check_failure_line("a real fault", child, read_end, filled)
os.close(input_write)
sys.exit(failures > 0)
