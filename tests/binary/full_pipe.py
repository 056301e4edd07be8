"""A pipe for the run's standard output that holds all it can, so that the
run's next write waits; and the wait for that."""
import fcntl
import os
import time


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


def state_of(pid):
    with open(f"/proc/{pid}/stat") as stat:
        return stat.read().rsplit(")", 1)[1].split()[0]


def wait_until_waiting_in(pid, call):
    """Until the program sleeps in the kernel's pipe read or write."""
    deadline = time.monotonic() + 30
    while True:
        with open(f"/proc/{pid}/wchan") as wchan:
            if state_of(pid) == "S" and call in wchan.read():  # anon_pipe_write on newer kernels
                return
        if time.monotonic() > deadline:
            raise SystemExit(f"FAIL the run never waited in {call}")
        time.sleep(0.01)
