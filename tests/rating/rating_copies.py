#!/usr/bin/env python3
"""Every copy of the rating table against the program's own: the bands that
rating_bands finds by rating averages, and those of tests/transcript.py, of
the page's chart (web/calibration.json), of the README's table and of
docs/dos.md's averages that rate 0.

usage: rating_copies.py RATING_BANDS SOURCE_FOLDER [EMULATOR...]
       (EMULATOR: what runs RATING_BANDS when it is built for another CPU)
"""
import json
import re
import subprocess
import sys
from pathlib import Path

failures = []


def check(what, expected, actual):
    if expected == actual:
        return
    if isinstance(expected, list) and isinstance(actual, list) and len(expected) == len(actual):
        expected, actual = zip(*[pair for pair in zip(expected, actual) if pair[0] != pair[1]])
    failures.append(f"{what}:\n  the program's: {list(expected)}\n  the copy's:    {list(actual)}")


def main(program, root, *emulator):
    root = Path(root)
    lines = subprocess.run([*emulator, program], capture_output=True, text=True,
                           check=True).stdout.split()
    bands = []
    for at in range(0, len(lines), 5):
        low, low_in, high, high_in, rating = lines[at:at + 5]
        bands.append((float(low), low_in == "1", float(high), high_in == "1", int(rating)))
    sys.path.insert(0, str(root / "tests"))
    import transcript

    check("tests/transcript.py", bands, [tuple(band) for band in transcript.BANDS])

    calibration = json.loads((root / "web/calibration.json").read_text())
    check("web/calibration.json's bands (the page's chart)",
          [[low, None if high == float("inf") else high, rating] for low, _, high, _, rating in bands],
          calibration["bands"])

    # The README rounds a limit down to a whole number ("83 to 215" for
    # above 83 and up to 215.5), and one row, "2 to 16", stands for the
    # bands between its neighbours.
    readme = (root / "README.md").read_text()
    table = re.search(r"^\| average count \| rating \|\n\|[-|:]+\|\n((?:\|.*\n)+)", readme, re.MULTILINE)
    rows = re.findall(r"^\| ([^|]*) \| (\d+)(?: to (\d+))? \|$", table.group(1) if table else "", re.MULTILINE)
    by_rating = {band[4]: band for band in bands}
    covered = []
    for limits, first, last in rows:
        covered += range(int(first), int(last or first) + 1)
        band = by_rating.get(int(last or first))
        numbers = [int(n) for n in re.findall(r"\d+", limits)]
        if band is None:
            check(f"README.md's row {limits}", "a band", None)
        elif limits.startswith("above"):
            check(f"README.md's row {limits}", [int(band[0]), float("inf")], [numbers[0], band[2]])
        else:
            check(f"README.md's row {limits}", [int(band[0]), int(band[2])], numbers[-2:])
    check("README.md's ratings", sorted(by_rating), sorted(covered))

    # The averages in no band, as docs/dos.md tells them: "83 or less",
    # "exactly 1064", "from 4400 to 4500".
    gaps = []
    for (_, _, high, high_in, _), (low, low_in, _, _, _) in zip([(0, 0, 0, False, 0)] + bands, bands):
        if (high, high_in) != (low, not low_in):
            gaps += [low] if high == 0 else [high] if high == low else [high, low]
    sentence = re.search(r"An average in\s+no band rates 0: ([^.]*)\.", (root / "docs/dos.md").read_text())
    check("docs/dos.md's averages in no band", [str(int(n)) for n in gaps],
          re.findall(r"\d+", sentence.group(1)) if sentence else None)

    for failure in failures:
        print("FAIL", failure)
    if not failures:
        print(f"{len(bands)} bands, the same in every copy")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
