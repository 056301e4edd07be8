"""A real fault (fault_injection.py) is a failure of the run: the samples so far, then ERROR and the
bell once, whole, and exit code 0, even with signals sent during it.

Usage: real_fault.py PROGRAM
"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

from fault_injection import real_fault

program = sys.argv[1]
failures = 0


def check(passed, name, detail=""):
    global failures
    print(("ok   " if passed else "FAIL ") + name + ("" if passed else f": {detail}"))
    failures += not passed


def run(after_start, then_sent):
    """The fault after_start seconds into a run, or (None) once its first sample
    is written; then_sent: signals sent at once after it."""
    with tempfile.TemporaryFile() as out, open("/dev/zero", "rb") as zero:
        child = subprocess.Popen([program], stdin=zero, stdout=out)
        if after_start is None:
            deadline = time.monotonic() + 30
            while b"\r\n" not in os.pread(out.fileno(), 4096, 0):
                if time.monotonic() > deadline:
                    raise SystemExit("FAIL no sample line came")
                time.sleep(0.05)
        else:
            time.sleep(after_start)
        real_fault(child.pid)
        for number in then_sent:
            try:
                os.kill(child.pid, number)
            except ProcessLookupError:
                break
        status = child.wait(timeout=30)
        out.seek(0)
        return status, out.read()


SAMPLES = rb"( [0-9.E+]+ \r\n)*"
status, output = run(None, [])
check(status == 0, "a real fault: exit code 0", status)
check(re.fullmatch(SAMPLES + rb"ERROR\r\n\x07", output) is not None and output.count(b"\r\n") >= 2,
      "a real fault: the samples so far, then ERROR and the bell", output)

# Signals that come while the failure line is written wait for its end: the
# line is written whole and once, or (when they came before the fault was
# taken) the run ended by the first of them with no failure line at all.
for trial in range(6):
    sent = [signal.SIGFPE, signal.SIGFPE, signal.SIGTERM] if trial % 2 else [signal.SIGFPE] * 3
    status, output = run(0.3 + 0.1 * trial, sent)
    whole = status == 0 and re.fullmatch(SAMPLES + rb"ERROR\r\n\x07", output)
    ended = status in (-signal.SIGFPE, -signal.SIGTERM) and re.fullmatch(SAMPLES, output)
    check(bool(whole or ended), f"a real fault and {len(sent)} signals, trial {trial + 1}",
          f"status {status}, output {output!r}")
sys.exit(failures > 0)
