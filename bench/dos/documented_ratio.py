#!/usr/bin/env python3
"""The cost of a counted pass that docs/dos.md gives is the measurement's
(pass_ratio.json, which dos_pass_ratio writes): the counts at 3000 cycles
and the ratio at each speed measured.

usage: documented_ratio.py SOURCE_DIR MEASUREMENT
"""

import json
import re
import sys
from pathlib import Path

# Any run of white space between the words, a line end too.
COUNTS = re.compile(r"Measured at (\d+) cycles: (\d+) bare calls against (\d+) counted passes "
                    r"a second".replace(" ", r"\s+"))
RATIOS = re.compile(r"A counted pass costs ([\d.]+) bare calls at (\d+) cycles, ([\d.]+) at (\d+) "
                    r"and ([\d.]+) at (\d+)".replace(" ", r"\s+"))


def problems(document, measurement):
    speeds = {speed["cycles"]: speed for speed in measurement["speeds"]}
    counts = COUNTS.search(document)
    ratios = RATIOS.search(document)
    if counts is None or ratios is None:
        return ["docs/dos.md gives no counts or no ratios in the words looked for"]
    found = []
    cycles, bare, passes = (int(v) for v in counts.groups())
    if cycles not in speeds or (bare, passes) != (round(speeds[cycles]["bare_median"]),
                                                  round(speeds[cycles]["pass_median"])):
        measured = speeds.get(cycles, {})
        found.append(f"at {cycles} cycles the document gives {bare} bare calls and {passes} "
                     f"passes, the measurement {measured.get('bare_median')} and "
                     f"{measured.get('pass_median')}")
    given = ratios.groups()
    for ratio, cycles in zip(given[::2], (int(v) for v in given[1::2])):
        if cycles not in speeds or float(ratio) != speeds[cycles]["ratio"]:
            found.append(f"at {cycles} cycles the document gives {ratio}, the measurement "
                         f"{speeds[cycles]['ratio'] if cycles in speeds else 'nothing'}")
    missing = set(speeds) - {int(v) for v in given[1::2]}
    found += [f"the document gives no ratio at {cycles} cycles" for cycles in sorted(missing)]
    return found


def main():
    source_dir, measurement = Path(sys.argv[1]), Path(sys.argv[2])
    found = problems((source_dir / "docs" / "dos.md").read_text(),
                     json.loads(measurement.read_text()))
    for problem in found:
        print(problem)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
