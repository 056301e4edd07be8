#!/usr/bin/env python3
"""What a whole run writes, worked out independently of the program: the
number text of a Single, the rating of an average, and the check of a
transcript (the exact shape of its lines, each sample the number text of a
count, the average the text of an average of such counts and the rating
that of such an average). The tests of every PC's program share it.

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


def band_limits():
    """Every limit of a band, in order."""
    return sorted({limit for low, _, high, _, _ in BANDS for limit in (low, high)} - {float("inf")})


def rating_of(average):
    for low, low_in, high, high_in, rating in BANDS:
        above = average >= low if low_in else average > low
        below = average <= high if high_in else average < high
        if above and below:
            return rating
    return 0


NUMBER_LINE = re.compile(r"^[ -](\d+|\d*\.\d*[1-9]|\d(\.\d*[1-9])?E[+-]\d\d) $")
CEILING = 2**24  # a count stops there: 2^24 + 1 rounds to 2^24 as a Single


def value_of(line):
    return float(line.strip())


def transcript_lines(data):
    """The lines of redirected output, each ended by CR LF; None unless the
    bytes are plain CR LF lines of printable text."""
    if not re.fullmatch(rb"([\x20-\x7e]*\r\n)*", data):
        return None
    return data.decode("ascii").split("\r\n")[:-1]


def counts_of(text):
    """The whole counts from 0 to 2^24 whose number text is the text: one
    below 10^7, where the text is exact; above, up to ten that round to its
    seven digits (2^24 - 1 and 2^24 share the ceiling's text)."""
    if not NUMBER_LINE.match(text):
        return []
    value = Decimal(text)
    unit = 10 ** max(0, value.adjusted() - 6)  # of the text's last digit
    nearest = int(value)
    return [count for count in range(max(0, nearest - unit), min(CEILING, nearest + unit) + 1)
            if number_text(float(count)) == text]


def averages_of(samples):
    """Every average the program makes of one count from each sample's set:
    the counts added in order, each sum rounded to a Single, then / 4."""
    sums = {0.0}
    for counts in samples:
        sums = {single(count + total) for count in counts for total in sums}
    return {single(total / 4) for total in sums}


def rating_lines(average):
    rating = rating_of(average)
    return (["More than 32"] if rating == 100 else []) + [
        "The Speed is About " + number_text(float(rating))]


def expected_report(counts):
    """The lines after four exact counts: the average and the rating lines."""
    (average,) = averages_of([count] for count in counts)
    return [number_text(average)] + rating_lines(average)


def whole_run_problems(lines):
    """What is wrong with the lines of a whole run; empty when nothing is.
    A sample's text stands for every count it can be the text of, so the
    average must be the text of an average of such counts, and the rating
    that of an average with that text."""
    if len(lines) not in (6, 7):
        return ["expected 6 or 7 lines, got %d: %r" % (len(lines), lines)]
    samples = [counts_of(line) for line in lines[:4]]
    problems = ["sample %r is the number text of no count from 0 to 2^24" % line
                for line, counts in zip(lines[:4], samples) if not counts]
    if problems:
        return problems
    averages = averages_of(samples)
    written = sorted(average for average in averages if number_text(average) == lines[4])
    if not written:
        return ["after the samples %r: average %r, expected %s" % (
            lines[:4], lines[4], " or ".join(repr(text) for text in
                                             sorted({number_text(a) for a in averages})))]
    reports = sorted({tuple(rating_lines(average)) for average in written})
    if tuple(lines[5:]) not in reports:
        problems.append("after the average %r: %r, expected %s" % (
            lines[4], lines[5:], " or ".join(repr(list(report)) for report in reports)))
    return problems


def check(data):
    lines = transcript_lines(data)
    if lines is None:
        return ["not plain CR LF lines: %r" % data]
    return whole_run_problems(lines)


def crlf(*lines):
    return "".join(line + "\r\n" for line in lines).encode()


CEILING_TEXT = " 1.677722E+07 "
RATED_100 = ("More than 32", "The Speed is About  100 ")

# Transcripts and whether they are a whole run's.
TRANSCRIPTS = [
    (crlf(" 133 ", " 134 ", " 133 ", " 133 ", " 133.25 ", "The Speed is About  1 "), True),
    (crlf(" 133 ", " 134 ", " 133 ", " 133 ", " 133.5 ", "The Speed is About  1 "), False),
    (crlf(" 133 ", " 134 ", " 133 ", " 133 ", " 133.25 ") + b"The Speed is About  1 \n", False),
    (crlf(" 133 ", " 133 ", " 133 ", " 133 ", " 133 ", "The Speed is About  2 "), False),
    (crlf(" 1064 ", " 1064 ", " 1064 ", " 1064 ", " 1064 ", "The Speed is About  0 "), True),
    # A fast PC: most samples reach the ceiling, whose text rounds 2^24 up.
    (crlf(CEILING_TEXT, CEILING_TEXT, " 1.629971E+07 ", CEILING_TEXT, " 1.665784E+07 ", *RATED_100),
     True),
    (crlf(*[CEILING_TEXT] * 5, *RATED_100), True),
    (crlf(CEILING_TEXT, CEILING_TEXT, " 1.629971E+07 ", CEILING_TEXT, " 1.665785E+07 ", *RATED_100),
     False),
    (crlf(*[CEILING_TEXT] * 5, "The Speed is About  0 "), False),
    (crlf(" 1.677723E+07 ", *[CEILING_TEXT] * 4, *RATED_100), False),  # above the ceiling
    (crlf(" 16777217 ", *[CEILING_TEXT] * 4, *RATED_100), False),  # more digits than number text
    (crlf(" 1E+07 ", " 1E+07 ", " 1E+07 ", " 1E+07 ", " 1E+07 ", *RATED_100), True),
    # Each sum is rounded to a Single: the third, 29999997, is stored as
    # 29999996 and the fourth, 39999994, as 39999992: the average is 9999998.
    (crlf(" 9999999 ", " 9999999 ", " 9999999 ", " 9999998 ", " 9999998 ", *RATED_100), True),
    (crlf(" 9999999 ", " 9999999 ", " 9999999 ", " 9999998 ", " 9999999 ", *RATED_100), False),
]


def self_test():
    cases = {0.0: " 0 ", 133.25: " 133.25 ", 0.25: " .25 ", -133.25: "-133.25 ",
             1234567.5: " 1234568 ", 16777216.0: " 1.677722E+07 ", 10000000.0: " 1E+07 ",
             single(0.01): " .01 ", single(1e-8): " 1E-08 "}
    for value, text in cases.items():
        assert number_text(value) == text, (value, number_text(value), text)
    assert [rating_of(a) for a in (83, 83.25, 1064, 4400, 4500, 4500.25)] == [0, 1, 0, 0, 0, 100]
    assert counts_of(CEILING_TEXT) == [CEILING - 1, CEILING]
    for data, whole_run in TRANSCRIPTS:
        assert (check(data) == []) == whole_run, (data, check(data))


if __name__ == "__main__":
    self_test()
    with open(sys.argv[1], "rb") as transcript:
        found = check(transcript.read())
    for problem in found:
        print("FAIL", problem)
    sys.exit(1 if found else 0)
