"""What ld86's link map (ld86 -M, SPEEDTST.map beside SPEEDTST.COM) tells
of the program: each line names a module, a symbol, its segment (0 the code,
3 the data), its value in hex and its kind (A for a constant)."""

import re
from pathlib import Path

LINE = re.compile(r"^\s*(\S+)\s+(\S+)\s+([0-9a-f])\s+([0-9a-f]{8})\s+(\S+)", re.MULTILINE)


def symbols(map_text):
    """{symbol: (module, segment, value)}"""
    return {match[2]: (match[1], int(match[3], 16), int(match[4], 16))
            for match in LINE.finditer(map_text)}


def read(program):
    return symbols(Path(program).with_suffix(".map").read_text())


def value(found, symbol):
    if symbol not in found:
        raise SystemExit(f"no {symbol} in the link map")
    return found[symbol][2]


def stack_size(found):
    return value(found, "STACK_SIZE")


def paragraphs_needed(found):
    """The memory the program asks DOS for at start, from the PSP on: its
    image, its uninitialised data and its stack."""
    return (value(found, "__end") + stack_size(found) + 15) // 16
