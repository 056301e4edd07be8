#!/usr/bin/python3
"""The figures that README.md, docs/*.md and web/index.html give about
counts, ratings, percentages and the emulator are the measurement files':

- every measured passage (web/measured_text.py) is as the measurement
  files web/calibration.json and web/calibration-dosbox.json have it, and
  every one of them is given somewhere;
- outside those passages, no such figure is written by hand;
- the measurements are of this SPEEDTST.COM (the one in SITE) and of the
  emulator the page carries (web/package.json's version, and the package's
  own package.json beside it in SITE), whose files the page's credits link;
- the README's picture, docs/run.png, is the calibration's run on the page:
  it shows that run's lines, whose rating is the calibration's for its
  cycles.

usage: documented_figures.py SITE   (the page laid out by web/build.sh)

Debian's python3, for python3-pil.
"""
import hashlib
import json
import re
import sys
from pathlib import Path

from PIL import Image

ROOT = Path(__file__).resolve().parent.parent.parent
sys.path.insert(0, str(ROOT / "web"))
import measured_text  # noqa: E402
import transcript  # noqa: E402  (on the path through measured_text)

CELL_WIDTH, CELL_HEIGHT, COLUMNS, ROWS = 8, 16, 80, 25
GLYPH_LINES = 13  # of a cell's 16; the cursor blinks on the lines below
TICKS_A_SECOND = 18  # a second spans 18 or 19 ticks of 55 ms: some count 1/18 more

# Figures that only a measurement can give, where no passage holds them.
HAND_WRITTEN = {
    "a percentage": re.compile(r"(\d+(?:\.\d+)?)\s*%"),
    "a rating": re.compile(r"\brat(?:es|ed|ing)\s+(\d+)\b"),
    # (a licence's version, "GPL 2.0", is none)
    "an emulator's version": re.compile(r"\b(?:emulators|js-dos|DOSBox)\b[^.\n<]{0,24}?(?<!GPL )\b(\d+\.\d+[\d.\w+-]*)"),
    "the emulator as DOSBox-X": re.compile(r"DOSBox-X(?!'s (?:menu|own estimate))"),
    "what the emulated PC has": re.compile(r"emulated PC is a 386 (with(?:out)?) a coprocessor"),
}


def allowed(kind, value):
    """What may stand outside a passage: the rating table's own ends (0 for
    no band, 100 for any PC of today), the tick's share of a second and the
    page's nearness to a band limit."""
    if kind == "a percentage":
        return value in {str(int(100 * 10 / TICKS_A_SECOND) / 10), f"{measured_text.EDGE * 100:g}"}
    if kind == "a rating":
        return int(value) in (0, 100)
    return False


def outside_passages(text):
    return measured_text.PASSAGE.sub(lambda match: " " * len(match.group(0)), text)


def check_documents(measurements):
    problems, given = [], set()
    written = measured_text.passages(*measurements)
    for name in measured_text.DOCUMENTS:
        text = (ROOT / name).read_text()
        expected = measured_text.rewritten(text, written)
        for (passage, found), (_, wanted) in zip(measured_text.passages_in(text),
                                                 measured_text.passages_in(expected)):
            given.add(passage)
            if found != wanted:
                problems.append(f"{name}: the passage {passage} says {found.strip()!r}; "
                                f"the measurements say {wanted.strip()!r} (web/calibrate.py --documents)")
        bare = outside_passages(text)
        for kind, pattern in HAND_WRITTEN.items():
            for match in pattern.finditer(bare):
                if not allowed(kind, match.group(1) if pattern.groups else None):
                    line = bare.count("\n", 0, match.start()) + 1
                    problems.append(f"{name}:{line}: {kind} outside a measured passage: {match.group(0)!r}")
    problems += [f"no document gives the passage {name}" for name in sorted(set(written) - given)]
    return problems


def check_measured_what_is_built(site, calibration, dosbox):
    problems = []
    program = hashlib.sha256((site / "SPEEDTST.COM").read_bytes()).hexdigest()
    for name, measured in (("web/calibration.json", calibration), ("web/calibration-dosbox.json", dosbox)):
        if measured["speedtst_com_sha256"] != program:
            problems.append(f"{name} measured another SPEEDTST.COM than the page's: run web/calibrate.py")
    pinned = json.loads((ROOT / "web" / "package.json").read_text())["dependencies"]["emulators"]
    if calibration["emulator"]["version"] != pinned:
        problems.append(f"web/calibration.json measured emulators {calibration['emulator']['version']}; "
                        f"the page carries {pinned}")
    package = site / "emulators" / "package.json"
    carried = json.loads(package.read_text())["version"] if package.exists() else None
    if carried != calibration["emulator"]["version"]:
        problems.append(f"the page carries emulators {carried} (its emulators/package.json); "
                        f"web/calibration.json names {calibration['emulator']['version']}")
    page = (site / "index.html").read_text()
    for link in re.findall(r'href="([^":#]+)"', page):
        if not (site / link).exists():
            problems.append(f"the page links to {link}, which is not in {site}")
    speeds = json.loads(measured_text.SPEEDS.read_text())["speeds"]
    unmeasured = [speed["cycles"] for speed in speeds if measured_text.setting(calibration, speed["cycles"]) is None]
    if unmeasured:
        problems.append(f"speeds the calibration has not measured: {unmeasured}")
    return problems


def cells(picture):
    """The lit pixels of each cell above the cursor's lines."""
    pixels = picture.convert("L").load()
    return [[frozenset((x, y) for y in range(GLYPH_LINES) for x in range(CELL_WIDTH)
                       if pixels[column * CELL_WIDTH + x, row * CELL_HEIGHT + y] > 96)
             for column in range(COLUMNS)] for row in range(ROWS)]


def check_picture(calibration):
    """The picture shows the lines of its run: a blank cell where they have
    a blank, and one glyph for each character, another for each other one."""
    record = calibration["picture"]
    path = ROOT / "docs" / "run.png"
    problems = []
    if hashlib.sha256(path.read_bytes()).hexdigest() != record["png_sha256"]:
        return ["docs/run.png is not the picture web/calibrate.py made with web/calibration.json"]
    data = record["transcript"].encode("ascii")
    problems += [f"the picture's run: {problem}" for problem in transcript.check(data)]
    lines = transcript.transcript_lines(data)
    rating = int(lines[-1].removeprefix("The Speed is About").strip())
    entry = measured_text.setting(calibration, record["cycles"])
    if rating != record["rating"] or measured_text.ratings(entry) != [rating]:
        problems.append(f"the picture rates {rating} at {record['cycles']} cycles; the calibration rated "
                        f"{measured_text.rated(entry)} there")
    picture = Image.open(path)
    if picture.size != (CELL_WIDTH * COLUMNS, CELL_HEIGHT * ROWS):
        return problems + [f"docs/run.png is {picture.size}, not the 640x400 screen"]
    shown = cells(picture)
    expected = [line.ljust(COLUMNS) for line in lines] + [" " * COLUMNS] * (ROWS - len(lines))
    glyphs = {}
    for row in range(ROWS):
        for column in range(COLUMNS):
            character, cell = expected[row][column], shown[row][column]
            if (character == " ") != (not cell) or glyphs.setdefault(character, cell) != cell:
                problems.append(f"docs/run.png row {row + 1} column {column + 1} does not show {character!r}")
    if len(set(glyphs.values())) != len(glyphs):
        problems.append(f"docs/run.png draws two of {sorted(glyphs)} alike")
    return problems[:10]


def main():
    site = Path(sys.argv[1])
    measurements = measured_text.load()
    calibration, dosbox, _ = measurements
    problems = (check_documents(measurements) + check_measured_what_is_built(site, calibration, dosbox)
                + check_picture(calibration))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
