#!/usr/bin/env python3
"""A signal sent while the failure line is being written does not cut it.
The run's standard output is a full pipe, so the line "ERROR" waits to be
written; a SIGTERM sent then is held back, and once the pipe is read the
line and the bell come whole and the run ends with exit code 0. The
failure is a device error (standard input a directory, whose first read
fails) or a real arithmetic fault (while the run waits for its input).

Usage: signal_amid_failure.py PROGRAM
"""
import fcntl
import os
import signal
import subprocess
import sys
import tempfile
import time

from fault_injection import real_fault

program = sys.argv[1]
failures = 0


def full_pipe():
    """A pipe that holds as much as it can; and how much that is."""
    read_end, write_end = os.pipe()
    flags = fcntl.fcntl(write_end, fcntl.F_GETFL)
    fcntl.fcntl(write_end, fcntl.F_SETFL, flags | os.O_NONBLOCK)
    filled = 0
    try:
        while True:
            filled += os.write(write_end, b"f" * 4096)
    except BlockingIOError:
        pass
    fcntl.fcntl(write_end, fcntl.F_SETFL, flags)
    return read_end, write_end, filled


def wait_until_waiting_in(pid, call):
    """Until the program sleeps in the kernel's pipe read or write."""
    deadline = time.monotonic() + 30
    while True:
        with open(f"/proc/{pid}/stat") as stat:
            state = stat.read().rsplit(")", 1)[1].split()[0]
        with open(f"/proc/{pid}/wchan") as wchan:
            if state == "S" and call in wchan.read():  # anon_pipe_write on newer kernels
                return
        if time.monotonic() > deadline:
            raise SystemExit(f"FAIL the run never waited in {call}")
        time.sleep(0.01)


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


read_end, write_end, filled = full_pipe()
with tempfile.TemporaryDirectory() as directory:
    input_fd = os.open(directory, os.O_RDONLY)
    child = subprocess.Popen([program], stdin=input_fd, stdout=write_end)
    os.close(input_fd)
os.close(write_end)
wait_until_waiting_in(child.pid, "pipe_write")
check_failure_line("a device error", child, read_end, filled)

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
