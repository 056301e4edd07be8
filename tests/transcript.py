#!/usr/bin/env python3
"""What a whole run writes, worked out independently of the program: the
number text of a Single, the rating of an average, and the check of a
transcript (the exact shape of its lines, each number in number text, the
average of the four samples and the rating of that average). The tests of
every PC's program share it.

Usage: transcript.py FILE   checks the redirected output of a run
"""
import re
import struct
import sys
from decimal import ROUND_HALF_UP, Decimal, localcontext


def single(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def number_text(value):
    """The number text of a Single, from its exact decimal value."""
    if value == 0:
        return " 0 "
    sign = "-" if value < 0 else " "
    with localcontext() as context:
        context.prec = 200
        exact = abs(Decimal(value))
        exponent = exact.adjusted() - 6
        digits = int(exact.scaleb(-exponent).quantize(Decimal(1), rounding=ROUND_HALF_UP))
    if digits == 10**7:
        digits, exponent = 10**6, exponent + 1
    while digits % 10 == 0:
        digits, exponent = digits // 10, exponent + 1
    d = str(digits)
    n = len(d)
    point = exponent + n
    if point <= 7 and exponent >= -7:
        if point >= n:
            body = d + "0" * (point - n)
        elif point > 0:
            body = d[:point] + "." + d[point:]
        else:
            body = "." + "0" * -point + d
    else:
        x = point - 1
        body = d[0] + ("." + d[1:] if n > 1 else "") + "E" + ("-" if x < 0 else "+") + "%02d" % abs(x)
    return sign + body + " "


# The rating of an average: (lowest, lowest included, highest, highest included, rating).
BANDS = [
    (83, False, 215.5, True, 1), (215.5, False, 349, True, 2), (349, False, 482, True, 3),
    (482, False, 615, True, 4), (615, False, 748, True, 5), (748, False, 881, True, 6),
    (881, False, 931, True, 7), (931, False, 1064, False, 8), (1064, False, 1280, True, 9),
    (1280, False, 1413, True, 10), (1413, False, 1546, True, 11), (1546, False, 1679, True, 12),
    (1679, False, 1812, True, 13), (1812, False, 1945, True, 14), (1945, False, 2084, True, 15),
    (2084, False, 2344, True, 16), (2344, False, 4000, True, 18), (4000, False, 4400, False, 32),
    (4500, False, float("inf"), False, 100),
]


def rating_of(average):
    for low, low_in, high, high_in, rating in BANDS:
        above = average >= low if low_in else average > low
        below = average <= high if high_in else average < high
        if above and below:
            return rating
    return 0


NUMBER_LINE = re.compile(r"^[ -](\d+|\d*\.\d*[1-9]|\d(\.\d*[1-9])?E[+-]\d\d) $")


def value_of(line):
    return float(line.strip())


def transcript_lines(data):
    """The lines of redirected output, each ended by CR LF; None unless the
    bytes are plain CR LF lines of printable text."""
    if not re.fullmatch(rb"([\x20-\x7e]*\r\n)*", data):
        return None
    return data.decode("ascii").split("\r\n")[:-1]


def expected_report(counts):
    """The lines after four exact counts: the average and the rating lines."""
    total = 0.0
    for count in counts:
        total = single(single(count) + total)
    average = single(total / 4)
    rating = rating_of(average)
    return [number_text(average)] + (["More than 32"] if rating == 100 else []) + [
        "The Speed is About " + number_text(float(rating))]


def whole_run_problems(lines):
    """What is wrong with the lines of a whole run; empty when nothing is."""
    if len(lines) not in (6, 7):
        return ["expected 6 or 7 lines, got %d: %r" % (len(lines), lines)]
    problems = ["not a number line: %r" % line for line in lines[:5] if not NUMBER_LINE.match(line)]
    if problems:
        return problems
    samples = [value_of(line) for line in lines[:4]]
    if any(s != int(s) or s < 0 or s > 2**24 for s in samples):
        return ["a sample is not a count: %r" % samples]
    if all(s < 10**7 for s in samples):  # written exactly
        for line, sample in zip(lines[:4], samples):
            if number_text(sample) != line:
                problems.append("sample %r is not in number text" % line)
        if lines[4:] != expected_report(samples):
            problems.append("after the samples %r: %r, expected %r" %
                            (samples, lines[4:], expected_report(samples)))
        return problems
    average = sum(samples) / 4
    if abs(value_of(lines[4]) - average) > 1e-6 * average + 1:  # each text is rounded to 7 digits
        problems.append("average %r is not the average of %r" % (lines[4], samples))
    rating = rating_of(value_of(lines[4]))
    expected = (["More than 32"] if rating == 100 else []) + [
        "The Speed is About " + number_text(float(rating))]
    if lines[5:] != expected:
        problems.append("rating lines %r, expected %r" % (lines[5:], expected))
    return problems


def check(data):
    lines = transcript_lines(data)
    if lines is None:
        return ["not plain CR LF lines: %r" % data]
    return whole_run_problems(lines)


def self_test():
    cases = {0.0: " 0 ", 133.25: " 133.25 ", 0.25: " .25 ", -133.25: "-133.25 ",
             1234567.5: " 1234568 ", 16777216.0: " 1.677722E+07 ", 10000000.0: " 1E+07 ",
             single(0.01): " .01 ", single(1e-8): " 1E-08 "}
    for value, text in cases.items():
        assert number_text(value) == text, (value, number_text(value), text)
    assert [rating_of(a) for a in (83, 83.25, 1064, 4400, 4500, 4500.25)] == [0, 1, 0, 0, 0, 100]
    good = b" 133 \r\n 134 \r\n 133 \r\n 133 \r\n 133.25 \r\nThe Speed is About  1 \r\n"
    assert check(good) == []
    assert check(good.replace(b"133.25", b"133.5")) != []
    assert check(good.replace(b"\r\nThe", b"\nThe")) != []


if __name__ == "__main__":
    self_test()
    with open(sys.argv[1], "rb") as transcript:
        found = check(transcript.read())
    for problem in found:
        print("FAIL", problem)
    sys.exit(1 if found else 0)
