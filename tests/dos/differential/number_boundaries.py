#!/usr/bin/env python3
"""The Singles either side of where the number text's rounding turns, at
every decimal exponent a Single reaches: for a few seven-digit heads n, the
tie (n + 1/2) x 10^e and the Singles next to it (the tie itself where a
Single holds it), and the powers of ten, where the text's form may change.
Written as a C source of the table that number_boundaries.h declares.

usage: number_boundaries.py SOURCE.c
"""

import random
import struct
import sys
from fractions import Fraction

SMALLEST = Fraction(1, 2**149)  # the smallest subnormal
LARGEST = Fraction((2**24 - 1) * 2**104)


def bits(value):
    return struct.unpack("<I", struct.pack("<f", float(value)))[0]


def value_of(pattern):
    return Fraction(struct.unpack("<f", struct.pack("<I", pattern))[0])


def neighbours(target):
    """The Singles next to target, and target where a Single holds it."""
    below = bits(target)  # the nearest: step down while above
    while value_of(below) > target:
        below -= 1
    while value_of(below + 1) <= target:
        below += 1
    return [below - 1, below, below + 1] if value_of(below) == target else [below, below + 1]


def values():
    chosen = random.Random(29)
    found = set()
    for exponent in range(-45, 39):
        scale = Fraction(10) ** (exponent - 6)
        heads = [1000000, 9999999] + [chosen.randrange(1000000, 10000000) for _ in range(3)]
        targets = [(Fraction(2 * n + 1, 2)) * scale for n in heads] + [Fraction(10) ** exponent]
        for target in targets:
            if SMALLEST <= target < LARGEST:
                found.update(neighbours(target))
    return sorted(v for v in found if v < 0x7F800000)


def main():
    found = values()
    with open(sys.argv[1], "w") as source:
        source.write("/* Made by number_boundaries.py. */\n")
        source.write('#include "platform/pc_types.h"\n\n')
        source.write("extern const int BOUNDARY_COUNT; /* as number_boundaries.h says */\n")
        source.write("extern const u32 BOUNDARIES[];\n\n")
        source.write(f"const int BOUNDARY_COUNT = {len(found)};\n")
        source.write("const u32 BOUNDARIES[] = {\n")
        for at in range(0, len(found), 6):
            source.write("    " + " ".join(f"0x{v:08X}L," for v in found[at:at + 6]) + "\n")
        source.write("};\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
