#!/usr/bin/env python3
"""Writes a version's release note: its entry of the changelog, from its
heading to the next version's heading or to the link lines ("[x]: url"),
then the written offer of the emulator's source.

usage: release_note.py CHANGELOG VERSION OFFER

Exits 1, writing nothing, when the changelog has no entry for VERSION.
"""
import re
import sys
from pathlib import Path


def entry(changelog, version):
    lines, taken = [], False
    for line in changelog.splitlines():
        if line.startswith("## ["):
            taken = line.startswith(f"## [{version}]")
        elif re.match(r"\[[^\]]*\]: ", line):
            taken = False
        if taken:
            lines.append(line)
    return "\n".join(lines).strip("\n")


def note(changelog, version, offer):
    found = entry(changelog, version)
    if not found:
        return None
    return f"{found}\n\n### The emulator's source, offered\n\n{offer.strip()}\n"


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip().splitlines()[4])
    changelog, version, offer = sys.argv[1:]
    text = note(Path(changelog).read_text(), version, Path(offer).read_text())
    if text is None:
        sys.exit(f"{changelog} has no entry for {version}")
    sys.stdout.write(text)
