#!/usr/bin/python3
"""Writes the choice of speeds into the page, so that it is there at the
first paint and nothing moves once the page is shown: an option for each
speed of speeds.json; beside the choice, a paragraph for each on the PC it
stands for and what the calibration measured there; where the speeds come
from.

usage: speed_choices.py SPEEDS CALIBRATION PAGE   (PAGE is changed in place)
"""
import html
import json
import sys
from pathlib import Path

import measured_text


def main():
    speeds_file, calibration_file, page_file = map(Path, sys.argv[1:])
    listed = json.loads(speeds_file.read_text())
    speeds = listed["speeds"]
    calibration = json.loads(calibration_file.read_text())
    options = "\n".join(f'<option value="{speed["cycles"]}">{html.escape(speed["label"])}</option>'
                        for speed in speeds)
    chosen = ' class="chosen"'  # the first, as the choice starts
    paragraphs = "\n".join(
        f'<p id="facts-{speed["cycles"]}"{chosen if at == 0 else ""}>'
        f'{html.escape(measured_text.speed_facts(speed, calibration))}</p>'
        for at, speed in enumerate(speeds))
    page = page_file.read_text()
    for mark, text in {"speed choices": options, "speed facts": paragraphs,
                       "first facts": f"facts-{speeds[0]['cycles']}",
                       "speeds source": html.escape(listed["source"])}.items():
        mark = f"<!-- {mark} -->"
        if page.count(mark) != 1:
            sys.exit(f"{page_file}: not one {mark}")
        page = page.replace(mark, text)
    page_file.write_text(page)


if __name__ == "__main__":
    main()
