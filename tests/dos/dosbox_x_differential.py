#!/usr/bin/env python3
"""A differential program's lines from its native build and from its 8086
build, run on an emulated 8086 (DOSBox-X, cputype=8086): the same bytes, or
the lines that differ. The native lines are checked first against this
file's own working of what each line should say (the KIND of program).

usage: dosbox_x_differential.py KIND NODE EMULATORS_DIST NATIVE PROGRAM.COM
  KIND: number_text, single or rating
Ends with 77 (skipped) when the emulators package is not installed.
"""

import math
import struct
import subprocess
import sys
from pathlib import Path

import dosbox_x_cases

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
import transcript  # noqa: E402

# The emulated speed does not matter here: as fast as the host runs it.
SETTINGS = {"cputype": "8086", "fpu": "false", "dos": "", "cycles": "max"}
LIMIT = 240  # seconds; a program takes about 10
SHOWN = 5  # lines that differ, of the first


def value(bits):
    return struct.unpack("<f", struct.pack("<I", int(bits, 16)))[0]


def bits_of(number):
    """The Single nearest number, a double: rounding a double sum or
    quotient of two Singles to a Single is rounding the exact one."""
    try:
        return f"{struct.unpack('<I', struct.pack('<f', number))[0]:08X}"
    except OverflowError:
        return "FF800000" if number < 0 else "7F800000"


def number_text_line(line):
    bits, text = line.split(" ", 1)
    return f"{bits} [{transcript.number_text(value(bits))}]"


def quotient(a, b):
    if b == 0:
        return math.nan if a == 0 or math.isnan(a) else math.copysign(math.inf, a) * \
            math.copysign(1, b)
    return a / b


def single_line(line):
    """The sums and the quotient rounded once, where they are numbers; a
    NaN's bits are the PC's own choice, kept as written."""
    fields = line.split(" ")
    a, b = value(fields[0]), value(fields[1])
    results = [a + b, b + a, quotient(a, b)]
    for at, result in enumerate(results, 2):
        if not math.isnan(result):
            fields[at] = bits_of(result)
    fields[5] = "nan" if math.isnan(a) else "num"
    if not (math.isnan(a) or math.isnan(b)):  # of NaNs the Single says nothing
        fields[6] = "below" if a < b else "not"
    in_range = math.isfinite(a) and -32768 <= round(a) <= 32767  # round() ties to even
    fields[7] = f"{round(a) & 0xFFFF:08X}" if in_range else "-"
    b_bits = int(fields[1], 16)
    fields[8] = bits_of(float(b_bits >> 8))
    fields[9] = bits_of(float(struct.unpack("<h", struct.pack("<H", b_bits & 0xFFFF))[0]))
    return " ".join(fields)


def rating_line(line):
    bits = line.split(" ", 1)[0]
    return f"{bits} " + "".join(f"{text} / " for text in transcript.rating_lines(value(bits)))


WORKED_OUT = {"number_text": number_text_line, "single": single_line, "rating": rating_line}


def wrong_lines(kind, native):
    """The native lines that say other than worked out."""
    lines = native.decode("ascii").split("\r\n")[:-1]
    wrong = [(line, WORKED_OUT[kind](line)) for line in lines if WORKED_OUT[kind](line) != line]
    return [f"native {line!r}, worked out {expected!r}" for line, expected in wrong[:SHOWN]] + (
        [f"{len(wrong)} of {len(lines)} native lines are wrong"] if wrong else [])


def differences(native, emulated):
    """What is wrong with the 8086's lines, against the native ones."""
    ours = native.split(b"\r\n")
    theirs = emulated.split(b"\r\n")
    differing = [(number, a, b) for number, (a, b) in enumerate(zip(ours, theirs), 1) if a != b]
    problems = [f"line {number}: native {a.decode('latin-1')!r}, 8086 {b.decode('latin-1')!r}"
                for number, a, b in differing[:SHOWN]]
    if differing:
        problems.append(f"{len(differing)} of {len(ours) - 1} lines differ")
    if len(ours) != len(theirs):
        problems.append(f"the native build wrote {len(ours) - 1} lines, the 8086 {len(theirs) - 1}")
    return problems


def main():
    kind, node, dist, native, program = sys.argv[1:6]
    if not (Path(dist) / "emulators.js").exists():
        print(f"{dist}/emulators.js is missing: npm ci --prefix web installs it")
        return 77
    expected = subprocess.run([native], stdout=subprocess.PIPE, check=True, timeout=60).stdout
    if not expected.endswith(b"\r\n"):
        print(f"the native build's lines do not end with CR LF: {expected[-40:]!r}")
        return 1
    wrong = wrong_lines(kind, expected)
    for problem in wrong:
        print(f"{Path(native).name}: {problem}")
    if wrong:
        return 1
    files = {"PROGRAM.COM": Path(program).read_bytes()}
    problems, seen = dosbox_x_cases.run_batch(
        node, dist, files, dosbox_x_cases.exit_code_by_batch("PROGRAM > OUT.TXT"), SETTINGS,
        ("OUT.TXT", "RC.TXT"), limit=LIMIT)
    if seen is not None:
        if seen["RC.TXT"] != b"exit 0\r\n":
            problems.append(f"exit code: {seen['RC.TXT']!r}")
        problems += differences(expected, seen["OUT.TXT"] or b"")
    for problem in problems:
        print(f"{Path(program).name}: {problem}")
    if not problems:
        lines = expected.count(b"\r\n")
        print(f"{Path(program).name}: {lines} lines, the same on the 8086")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
