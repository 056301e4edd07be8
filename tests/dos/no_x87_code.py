#!/usr/bin/env python3
"""SPEEDTST.COM runs on a PC without a coprocessor: the ELF file of the same
link holds no x87 instruction, and its loaded bytes are SPEEDTST.COM.

usage: no_x87_code.py OBJDUMP OBJCOPY SPEEDTST.elf SPEEDTST.COM
"""

import subprocess
import sys
import tempfile
from pathlib import Path


def instructions(objdump, elf):
    """(address, mnemonic) of every instruction, decoded as 16-bit code."""
    listing = subprocess.run([objdump, "-d", "-Mi8086", "--no-show-raw-insn", elf],
                             capture_output=True, text=True, check=True).stdout
    for line in listing.splitlines():
        address, tab, rest = line.partition(":\t")
        if tab and rest.split():
            yield address.strip(), rest.split()[0]


def is_x87(mnemonic):
    # Every x87 mnemonic begins with f (fld, fadd, fnstsw, fwait, ...); wait
    # is the x87's too. No other instruction the compiler emits does.
    return mnemonic.startswith("f") or mnemonic == "wait"


def main():
    objdump, objcopy, elf, com = sys.argv[1:5]
    decoded = list(instructions(objdump, elf))
    if len(decoded) < 500:
        print(f"only {len(decoded)} instructions decoded from {elf}")
        return 1
    x87 = [(address, mnemonic) for address, mnemonic in decoded if is_x87(mnemonic)]
    if x87:
        print(f"{len(x87)} x87 instructions, the first: {x87[:5]}")
        return 1
    with tempfile.TemporaryDirectory() as folder:
        image = Path(folder) / "image.bin"
        subprocess.run([objcopy, "-O", "binary", elf, str(image)], check=True)
        if image.read_bytes() != Path(com).read_bytes():
            print(f"{com} is not the image of {elf}")
            return 1
    print(f"{len(decoded)} instructions, none of them x87")
    return 0


if __name__ == "__main__":
    sys.exit(main())
