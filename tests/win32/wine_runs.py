"""Running Windows programs under Wine, and reading what speedtest.exe wrote.

The environment comes from the test's command line: WINEPREFIX (one shared
prefix), WINE, WINESERVER and TMUX_PROGRAM."""

import os
import re
import struct
import subprocess
import sys
import tempfile
from decimal import ROUND_HALF_UP, Decimal

WINE = os.environ.get("WINE", "wine")
RUN_TIMEOUT = 60  # a whole run lasts eight seconds


def wine_environment():
    """No display, so Wine opens no window; the console is a terminal or none."""
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    return env


def start_wine(args, stdin, stdout, **options):
    """Starts a Windows program without a terminal: no console unless it makes one."""
    return subprocess.Popen([WINE, *args], stdin=stdin, stdout=stdout, stderr=subprocess.DEVNULL,
                            env=wine_environment(), start_new_session=True, **options)


def run_wine(args, stdin=subprocess.DEVNULL, input=None, **options):
    """The exit code and the output of a Windows program. The output goes
    through a file: Wine's server, started by the run, would hold a pipe open."""
    with tempfile.TemporaryFile() as output:
        run = start_wine(args, subprocess.PIPE if input is not None else stdin, output, **options)
        if input is not None:
            run.stdin.write(input)
            run.stdin.close()
        try:
            code = run.wait(timeout=RUN_TIMEOUT)
        except subprocess.TimeoutExpired:
            run.kill()
            code = "no end"
        output.seek(0)
        return code, output.read()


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

def single(value):
    """The nearest IEEE binary32 value."""
    return struct.unpack("<f", struct.pack("<f", value))[0]


def number_text(value):
    """A sign slot, the value to 7 significant digits, one blank."""
    if value == 0:
        return " 0 "
    exact = Decimal(abs(value))
    rounded = exact.quantize(Decimal(1).scaleb(exact.adjusted() - 6), rounding=ROUND_HALF_UP)
    _, digit_tuple, exponent = rounded.normalize().as_tuple()
    digits = "".join(map(str, digit_tuple))
    n = len(digits)
    places = exponent + n
    if places <= 7 and exponent >= -7:
        if places >= n:
            body = digits + "0" * (places - n)
        elif places > 0:
            body = digits[:places] + "." + digits[places:]
        else:
            body = "." + "0" * -places + digits
    else:
        power = places - 1
        body = digits[0] + ("." + digits[1:] if n > 1 else "")
        body += "E" + ("+" if power >= 0 else "-") + f"{abs(power):02d}"
    return ("-" if value < 0 else " ") + body + " "


# Each band's upper end, whether it belongs to the band, and its rating; an
# average above the last end rates 100.
RATING_BANDS = [
    (83, True, 0), (215.5, True, 1), (349, True, 2), (482, True, 3), (615, True, 4),
    (748, True, 5), (881, True, 6), (931, True, 7), (1064, False, 8), (1064, True, 0),
    (1280, True, 9), (1413, True, 10), (1546, True, 11), (1679, True, 12), (1812, True, 13),
    (1945, True, 14), (2084, True, 15), (2344, True, 16), (4000, True, 18), (4400, False, 32),
    (4500, True, 0),
]


def rating_of(average):
    for end, included, rating in RATING_BANDS:
        if average < end or (included and average == end):
            return rating
    return 100


SAMPLE_LINE = re.compile(r" (\d+|\d\.\d{1,6}E\+\d\d) ")
AVERAGE_LINE = re.compile(r" (\d+(\.\d+)?|\d(\.\d{1,6})?E\+\d\d) ")
SAMPLES = 4
MOST_POLLS = 2**24  # a Single count stops growing there


def transcript_problems(lines):
    """What is wrong with the lines of a whole run: the shape of each line,
    the average of the samples and the rating of the average. Empty when right."""
    if len(lines) not in (SAMPLES + 2, SAMPLES + 3):
        return [f"{len(lines)} lines: {lines!r}"]
    problems = []
    samples = lines[:SAMPLES]
    for line in samples:
        if not SAMPLE_LINE.fullmatch(line):
            problems.append(f"sample line {line!r}")
    average_line = lines[SAMPLES]
    if not AVERAGE_LINE.fullmatch(average_line):
        problems.append(f"average line {average_line!r}")
    if problems:
        return problems

    if all(line.strip().isdigit() for line in samples):  # exact counts
        counts = [int(line) for line in samples]
        if max(counts) > MOST_POLLS:
            problems.append(f"a count above 2^24: {counts}")
        total = 0.0
        for count in counts:
            total = single(count + total)
        expected = number_text(single(total / SAMPLES))
        if average_line != expected:
            problems.append(f"average of {counts}: {average_line!r}, not {expected!r}")

    rating = rating_of(float(average_line))
    expected_tail = (["More than 32"] if rating == 100 else []) + [
        "The Speed is About " + number_text(rating)]
    if lines[SAMPLES + 1:] != expected_tail:
        problems.append(f"rating lines {lines[SAMPLES + 1:]!r}, not {expected_tail!r}")
    return problems


def output_lines(output):
    """The lines of redirected output, each ended by CR LF; None when the bytes
    are not plain CR LF lines of printable text."""
    if not re.fullmatch(rb"([\x20-\x7e]*\r\n)*", output):
        return None
    return output.decode("ascii").split("\r\n")[:-1]
