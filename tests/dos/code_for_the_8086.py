#!/usr/bin/env python3
"""SPEEDTST.COM runs on every PC from the 8088 up, with or without a
coprocessor, and carries only the project's own code: every instruction of
its code is the 8086's and none the coprocessor's, and every module its link
map names is one of the project's C sources (no library's start-up code or
routines).

usage: code_for_the_8086.py OBJDUMP SOURCE_DIR SPEEDTST.COM
       (the link map, SPEEDTST.map, beside it)
"""

import subprocess
import sys
from pathlib import Path

import link_map

PREFIXES = {0x26, 0x2E, 0x36, 0x3E, 0xF0, 0xF2, 0xF3}  # segment, lock, repeat
# First opcode bytes that the 8086 lacks: the 286's two-byte opcodes, the
# 80186's PUSHA to OUTS (with the 386's FS, GS and size prefixes among
# them), its shifts by a count and ENTER, LEAVE; and the coprocessor's
# escapes and WAIT.
NOT_THE_8086 = {0x0F, *range(0x60, 0x70), 0xC0, 0xC1, 0xC8, 0xC9}
COPROCESSOR = {*range(0xD8, 0xE0), 0x9B}


def instructions(objdump, program, start, stop):
    """(address, bytes, text) of each instruction from start to stop, decoded as 8086 code."""
    listing = subprocess.run(
        [objdump, "-D", "-b", "binary", "-m", "i8086", "--adjust-vma=0x100",
         f"--start-address={start}", f"--stop-address={stop}", program],
        capture_output=True, text=True, check=True).stdout
    for line in listing.splitlines():
        parts = line.split("\t")
        if len(parts) >= 3 and parts[0].strip().endswith(":"):
            yield parts[0].strip(" :"), bytes.fromhex(parts[1].strip()), parts[2].strip()


def opcode(code):
    for byte in code:
        if byte not in PREFIXES:
            return byte
    return None


def module_code(found):
    """(module, start, stop) of each module's code, in the order linked: ld86
    may pad between modules, so each is decoded from its own start."""
    starts = {}
    for module, segment, value in found.values():
        if segment == 0 and module:
            starts[module] = min(value, starts.get(module, value))
    data_start = min(value for _, segment, value in found.values() if segment == 3)
    ordered = sorted(starts.items(), key=lambda item: item[1])
    stops = [start for _, start in ordered[1:]] + [data_start]
    return [(module, start, stop) for (module, start), stop in zip(ordered, stops)]


def main():
    objdump, source_dir, program = sys.argv[1], Path(sys.argv[2]), sys.argv[3]
    found = link_map.read(program)
    problems = []
    decoded = [instruction for _, start, stop in module_code(found)
               for instruction in instructions(objdump, program, start, stop)]
    if len(decoded) < 1000:
        problems.append(f"only {len(decoded)} instructions decoded")
    for address, code, text in decoded:
        first = opcode(code)
        if first in NOT_THE_8086 or first in COPROCESSOR:
            problems.append(f"{address}: {text} ({code.hex()}) is not the 8086's")
    own = {path.stem for path in (source_dir / "src").rglob("*") if path.suffix in (".c", ".s")}
    modules = {module for module, _, _ in found.values()}
    problems += [f"module {module} is none of the project's sources"
                 for module in sorted(modules - own)]
    for problem in problems[:20]:
        print(problem)
    if not problems:
        print(f"{len(decoded)} instructions, all the 8086's; modules {', '.join(sorted(modules))}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
