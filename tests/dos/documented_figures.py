#!/usr/bin/env python3
"""The figures that the documentation gives for SPEEDTST.COM are the
build's: every one found in README.md, CONTRIBUTING.md, docs/*.md and
doc/speedtst.1 (whichever exist) is compared with the link map or the file,
and each figure the documentation is known to give must be found at least
once.

usage: documented_figures.py SOURCE_DIR SPEEDTST.COM
       (the link map, SPEEDTST.map, beside it)

The figures, found by these patterns (any run of white space between the
words, a line end too; case ignored):
  N paragraphs                 the memory it needs: its image, data and stack
  N KB of [free] memory        the same in KB, rounded
  N KB stack                   the stack, STACK_SIZE, in KB
  (about N KB)                 the size of the file in KB, rounded, where the
                               last program file named before it is
                               SPEEDTST.COM
  N bytes long                 the size of the file, where the same holds
"""

import re
import sys
from pathlib import Path

import link_map

PROGRAM_FILE = re.compile(r"\b(?:SPEEDTST\.COM|SCRNTEXT\.COM|speedtst\.exe|[\w.+-]+\.deb)\b")
PATTERNS = {
    "paragraphs": re.compile(r"(\d+)\s+paragraphs\b", re.IGNORECASE),
    "free memory": re.compile(r"(\d+)\s+KB\s+of\s+(?:free\s+)?memory\b", re.IGNORECASE),
    "stack": re.compile(r"(\d+)\s+KB\s+stack\b", re.IGNORECASE),
    "file size": re.compile(r"\(about\s+(\d+)\s+KB\)", re.IGNORECASE),
    "bytes": re.compile(r"(\d+)\s+bytes\s+long\b", re.IGNORECASE),
}
MUST_BE_FOUND = ("paragraphs", "bytes")


def documents(source_dir):
    names = ["README.md", "CONTRIBUTING.md", *sorted(
        str(path.relative_to(source_dir)) for path in (source_dir / "docs").glob("*.md")),
        "doc/speedtst.1"]
    for name in names:
        path = source_dir / name
        if path.exists():
            text = path.read_text(encoding="utf-8")
            if name.endswith(".1"):  # roff's unbreakable space and minus
                text = text.replace("\\ ", " ").replace("\\-", "-")
            yield name, text


def about_speedtst(text, at):
    """Whether the last program file named before position at is SPEEDTST.COM."""
    names = PROGRAM_FILE.findall(text, 0, at)
    return bool(names) and names[-1] == "SPEEDTST.COM"


def main():
    source_dir, speedtst = Path(sys.argv[1]), Path(sys.argv[2])
    found = link_map.read(speedtst)
    paragraphs = link_map.paragraphs_needed(found)
    expected = {
        "paragraphs": paragraphs,
        "free memory": round(paragraphs * 16 / 1024),
        "stack": link_map.stack_size(found) // 1024,
        "file size": round(speedtst.stat().st_size / 1024),
        "bytes": speedtst.stat().st_size,
    }
    problems = []
    found = set()
    for name, text in documents(source_dir):
        for figure, pattern in PATTERNS.items():
            for match in pattern.finditer(text):
                if figure in ("file size", "bytes") and not about_speedtst(text, match.start()):
                    continue
                found.add(figure)
                line = text.count("\n", 0, match.start()) + 1
                if int(match.group(1)) != expected[figure]:
                    problems.append(f"{name}:{line}: {' '.join(match.group(0).split())!r}, "
                                    f"but the build's {figure} is {expected[figure]}")
    problems += [f"no document gives the {figure} ({PATTERNS[figure].pattern})"
                 for figure in MUST_BE_FOUND if figure not in found]
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
