"""Running Windows programs under Wine, and reading what speedtst.exe wrote.

The environment comes from the test's command line: WINEPREFIX (one shared
prefix), WINE, WINESERVER and TMUX_PROGRAM."""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from transcript import counts_of, number_text, rating_of, transcript_lines, \
    whole_run_problems  # noqa: E402,F401

WINE = os.environ.get("WINE", "wine")
RUN_TIMEOUT = 60  # a whole run lasts eight seconds


def wine_environment():
    """No display, so Wine opens no window; the console is a terminal or none."""
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    return env


def start_wine(args, stdin, stdout, stderr=subprocess.DEVNULL, **options):
    """Starts a Windows program without a terminal: no console unless it makes one."""
    return subprocess.Popen([WINE, *args], stdin=stdin, stdout=stdout, stderr=stderr,
                            env=wine_environment(), start_new_session=True, **options)


def run_wine_with_errors(args, stdin=subprocess.DEVNULL, input=None, stdout=None, **options):
    """The exit code of a Windows program, its output (unless stdout is
    given) and its standard error. Both go through files: Wine's server,
    started by the run, would hold a pipe open."""
    with tempfile.TemporaryFile() as output, tempfile.TemporaryFile() as errors:
        run = start_wine(args, subprocess.PIPE if input is not None else stdin,
                         output if stdout is None else stdout, errors, **options)
        if input is not None:
            run.stdin.write(input)
            run.stdin.close()
        try:
            code = run.wait(timeout=RUN_TIMEOUT)
        except subprocess.TimeoutExpired:
            run.kill()
            code = "no end"
        output.seek(0)
        errors.seek(0)
        return code, output.read(), errors.read()


def run_wine(args, stdin=subprocess.DEVNULL, input=None, **options):
    """The exit code and the output of a Windows program."""
    code, output, _ = run_wine_with_errors(args, stdin, input, **options)
    return code, output


class Checks:
    """Named checks, each reported; the exit code says whether all passed."""

    def __init__(self):
        self.failed = 0

    def check(self, passed, name, detail=""):
        print(("ok   " if passed else "FAIL ") + name + ("" if passed else "\n     " + detail))
        sys.stdout.flush()
        if not passed:
            self.failed += 1

    def equal(self, expected, actual, name):
        self.check(expected == actual, name, f"expected {expected!r}, got {actual!r}")

    def finish(self):
        print(f"{self.failed} failed")
        sys.exit(1 if self.failed else 0)


# --- what a run writes ---------------------------------------------------------

def is_sample(row):
    """A row of the screen shows a sample: the number text of a count, but
    for its last blank."""
    return bool(counts_of(row + " "))
