"""The passages of README.md, docs/*.md and web/index.html that give
measured figures, written from the measurement files: web/calibration.json
(the page's emulator) and web/calibration-dosbox.json (Debian's DOSBox).
web/calibrate.py writes them between their marks; the documents' test
compares each with what this module writes.

A passage stands between
    <!-- measured: NAME -->  and  <!-- end measured -->
"""
import html
import json
import math
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests"))
import transcript  # noqa: E402  (the rating table)

WEB = ROOT / "web"
PAGE_CALIBRATION = WEB / "calibration.json"
DOSBOX_CALIBRATION = WEB / "calibration-dosbox.json"
SPEEDS = WEB / "speeds.json"
EDGE = 0.01  # an average this close to a band limit may rate either side of it
README_DOSBOX_CYCLES = 300  # the README's DOSBox command line
PASSAGE = re.compile(r"<!-- measured: ([\w-]+) -->(.*?)<!-- end measured -->", re.DOTALL)
DOCUMENTS = ["README.md", "docs/dos.md", "docs/web.md", "web/index.html"]


def load():
    return (json.loads(PAGE_CALIBRATION.read_text()), json.loads(DOSBOX_CALIBRATION.read_text()),
            json.loads(SPEEDS.read_text())["speeds"])


def figure(value):
    """A number as the program writes it, without its sign place and blank."""
    return transcript.number_text(value).strip()


def percent(value):
    return f"{value:.1f}".rstrip("0").rstrip(".")


def setting(calibration, cycles):
    return next((entry for entry in calibration.get("settings", []) if entry["cycles"] == cycles), None)


def averages(entry):
    return [run["average"] for run in entry["runs"]]


def ratings(entry):
    return sorted({run["rating"] for run in entry["runs"]})


def span(low, high):
    return figure(low) if low == high else f"{figure(low)} to {figure(high)}"


def spread(entry):
    """The averages of a setting's runs, and its counts."""
    return (f"{span(min(averages(entry)), max(averages(entry)))} "
            f"(counts {span(min(counts(entry)), max(counts(entry)))})")


def rated(entry):
    """The ratings of a setting's runs: "32", or "18 (2 of 8 runs), 32 (6 of 8)"."""
    runs = [run["rating"] for run in entry["runs"]]
    if len(set(runs)) == 1:
        return str(runs[0])
    return ", ".join(f"{rating} ({runs.count(rating)} of {len(runs)} runs)" for rating in sorted(set(runs)))


def counts(entry):
    return [count for run in entry["runs"] for count in run["counts"]]


def reach(entry):
    """The averages a setting's runs can give. A second spans 18 ticks of
    the clock, or 19 about one second in five, and samples fall in alternate
    seconds: a run's four samples span 19 ticks in none, one or two of them.
    So its average reaches from the lowest count to the middle of the lowest
    and the highest, or to the highest average measured."""
    low, high = min(counts(entry)), max(counts(entry))
    return low, max((low + high) / 2, *averages(entry))


def edges(entry):
    """The band limits within EDGE of the averages a setting can give, as
    the ratings on either side: [(18, 32)]."""
    low, high = reach(entry)
    return [(transcript.rating_of(limit - 0.25), transcript.rating_of(limit + 0.25))
            for limit in transcript.band_limits() if low <= limit * (1 + EDGE) and high >= limit * (1 - EDGE)]


def edge_note(entry):
    return "".join(f", at the edge of {below} and {above}" for below, above in edges(entry))


def settings_text(calibration):
    """The page's DOSBox settings that make the PC, as the calibration ran them."""
    names = ("machine", "memsize", "core", "cputype", "cycles")
    found = dict(re.findall(r"^(\w+)=(.*)$", calibration["dosbox_conf"], re.MULTILINE))
    return ", ".join(f"`{name}={found[name]}`" for name in names if name in found)


def emulator_name(calibration):
    emulator = calibration["emulator"]
    return f"{emulator['name']} (the {emulator['package']} package {emulator['version']})"


# --- The passages ------------------------------------------------------------------


def speed_facts(speed, calibration):
    """The paragraph beside a speed of the page."""
    entry = setting(calibration, speed["cycles"])
    text = (f"{speed['pc']}: {speed['cycles']} cycles, that is, {speed['cycles']} instructions emulated each "
            "millisecond.")
    if entry is None:  # a new speed, until web/calibrate.py has run
        return text + " Not measured yet."
    return (text + f" Measured here, {len(entry['runs'])} runs: an average of {spread(entry)}, "
            f"rating {rated(entry)}{edge_note(entry)}.")


def page_method(calibration, dosbox, speeds):
    runs = len(setting(calibration, speeds[0]["cycles"])["runs"])
    coprocessor = "with" if calibration["coprocessor"] else "without"
    return (f"The emulated PC is a 386 {coprocessor} a coprocessor, emulated by "
            f"{html.escape(emulator_name(calibration), quote=False)}, at the cycles DOSBox-X's menu gives for the PC you choose: "
            "about as many instructions a second as that PC ran. The counts and ratings beside each choice are "
            f"what <code>SPEEDTST.COM</code> gave on this emulator, with this page's settings, in {runs} runs at "
            "each speed; the chart after a run shows them. The count of a run varies a little, as the time of "
            "day moves in ticks of 55 ms: near the limit of a band, a run can rate either side of it.")


def page_credits(calibration):
    emulator = calibration["emulator"]
    return (f"The emulator is {html.escape(emulator['name'], quote=False)}, the "
            f'<a href="emulators/package.json">{emulator["package"]} package {emulator["version"]}</a>, '
            'under the GPL 2.0 (<a href="emulators/LICENSE">its licence</a>); its source: '
            f'<a href="{html.escape(emulator["source"])}">{html.escape(emulator["source"])}</a>, and '
            '<a href="emulators/SOURCE-OFFER.txt">the written offer</a> of it.')


def preset_table(calibration, speeds):
    rows = [f"Measured on {emulator_name(calibration)} under Node, with the page's settings "
            f"({settings_text(calibration)}):", "",
            "| speed | cycles | runs | average | rating |", "|---|---:|---:|---|---|"]
    for speed in speeds:
        entry = setting(calibration, speed["cycles"])
        rows.append(f"| {speed['label']} | {speed['cycles']} | {len(entry['runs'])} | {spread(entry)} | "
                    f"{rated(entry)}{edge_note(entry)} |")
    return "\n".join(rows)


def page_emulator(calibration):
    coprocessor = "with" if calibration["coprocessor"] else "without"
    answers = "has one" if calibration["coprocessor"] else "has none"
    return (f"{emulator_name(calibration)}, whose `VER` says `{calibration['emulator']['ver']}`. "
            f"The emulated PC is a 386 {coprocessor} a coprocessor (its equipment word, INT 11h, and its x87 "
            f"both say it {answers}; `SPEEDTST.COM` uses none)")


def compared(calibration, dosbox):
    """How the page's emulator counts against Debian's DOSBox, setting by
    setting: by the lowest count of each, a second of 18 ticks, which the
    ticks' share of a second does not blur."""
    differences, moved = [], []
    for entry in dosbox["settings"]:
        ours = setting(calibration, entry["cycles"])
        if ours is None:
            continue
        differences.append((min(counts(ours)) / min(counts(entry)) - 1) * 100)
        if ratings(ours) != ratings(entry):
            moved.append(f"at {entry['cycles']} cycles it rates {rated(ours)} where Debian's DOSBox "
                         f"rates {rated(entry)}")
    low, high = min(differences), max(differences)
    way = "lower" if high < 0 else "higher" if low > 0 else "differently"
    size = sorted((abs(low), abs(high)))
    amount = percent(size[0]) if percent(size[0]) == percent(size[1]) else f"{percent(size[0])} to {percent(size[1])}"
    text = (f"The web page's emulator, {emulator_name(calibration)}, counts {amount} % {way} than "
            f"{dosbox['dosbox']} at the same setting (the lowest count of each setting, that of a second "
            "of 18 ticks)")
    return text + ("; " + "; ".join(moved) if moved else ", and rated the same at every setting") + "."


def dosbox_table(dosbox):
    rows = [f"Measured in {dosbox['dosbox']} (`machine=svga_s3`, `core=normal`, `cputype=386`, "
            "`cycles=fixed N`), one run each:", "",
            "| cycles | counts | average | rating |", "|---:|---|---:|---:|"]
    for entry in dosbox["settings"]:
        run = entry["runs"][0]
        rows.append(f"| {entry['cycles']} | {', '.join(map(str, run['counts']))} | {figure(run['average'])} | "
                    f"{run['rating']} |")
    return "\n".join(rows)


def readme_dosbox_rating(dosbox):
    return f"it rates {setting(dosbox, README_DOSBOX_CYCLES)['runs'][0]['rating']} in {dosbox['dosbox']}"


def readme_dosbox_table(dosbox, speeds):
    stands_for = {speed["cycles"]: speed["pc"] for speed in speeds}
    shown = sorted({speed["cycles"] for speed in speeds if setting(dosbox, speed["cycles"])["runs"][0]["rating"] < 100}
                   | {README_DOSBOX_CYCLES, min(speed["cycles"] for speed in speeds
                                                if setting(dosbox, speed["cycles"])["runs"][0]["rating"] == 100)})
    rows = [f"Measured in {dosbox['dosbox']}, one run each:", "",
            "| `cycles=fixed` | stands for | average | rating |", "|---:|---|---:|---:|"]
    for cycles in shown:
        run = setting(dosbox, cycles)["runs"][0]
        rows.append(f"| {cycles} | {stands_for.get(cycles, '')} | {figure(run['average'])} | {run['rating']} |")
    return "\n".join(rows)


def readme_picture(calibration, speeds):
    picture = calibration["picture"]
    pc = next((speed["pc"] for speed in speeds if speed["cycles"] == picture["cycles"]), None)
    on = f"emulated {pc.split(', ')[0].removeprefix('An ').removeprefix('A ')}" if pc else "emulated PC"
    return (f"*`SPEEDTST.COM` on the web page's {on}, at {picture['cycles']} cycles: it rates "
            f"{picture['rating']} there (`web/calibrate.py` made the picture).*")


def passages(calibration, dosbox, speeds):
    """Each passage's text by its name."""
    return {
        "page-method": page_method(calibration, dosbox, speeds),
        "page-emulator": page_emulator(calibration),
        "page-credits": page_credits(calibration),
        "preset-table": preset_table(calibration, speeds),
        "compared": compared(calibration, dosbox),
        "dosbox-table": dosbox_table(dosbox),
        "readme-dosbox-rating": readme_dosbox_rating(dosbox),
        "readme-dosbox-table": readme_dosbox_table(dosbox, speeds),
        "readme-picture": readme_picture(calibration, speeds),
    }


def wrapped(text, indent):
    """A passage's text between its marks: a table on lines of its own, as
    far in as its marks are (in a list item)."""
    if "\n" not in text:
        return text
    return "\n" + "".join(f"{indent}{line}\n" if line else "\n" for line in text.split("\n")) + indent


def rewritten(text, written):
    """text with each of its passages as written has it."""
    def replace(match):
        line_start = text.rfind("\n", 0, match.start()) + 1
        before = text[line_start:match.start()]
        indent = before if before.strip() == "" else ""
        return f"<!-- measured: {match.group(1)} -->{wrapped(written[match.group(1)], indent)}<!-- end measured -->"
    return PASSAGE.sub(replace, text)


def passages_in(text):
    """Each passage of text: (name, what stands between its marks)."""
    return [(match.group(1), match.group(2)) for match in PASSAGE.finditer(text)]
