#!/usr/bin/env python3
"""Writes the written offer of the emulator's source that GPL-2.0 section
3(b) asks of whoever distributes its object code, as the page and the web
zip do: the package, its version, upstream repository and build, and the
offer, valid for three years from the release's date.

usage: emulator_source_offer.py PACKAGE_FOLDER MAINTAINER EPOCH

PACKAGE_FOLDER is the emulators package as npm installs it; MAINTAINER who
answers the offer ("Name <address>"); EPOCH the release's time, in seconds.
"""
import datetime
import json
import re
import sys
import textwrap
from pathlib import Path

OBJECT_FILES = ("emulators.js", "wdosbox.js", "wdosbox.wasm")


def emscripten_build(changelog):
    """The Emscripten version the package's changelog gives last, and the
    package version whose entry gives it; None when it gives none."""
    version = None
    for line in changelog.splitlines():
        heading = re.match(r"#+\s*v?(\d+\.\d+\.\d+)", line)
        if heading:
            version = heading[1]
        found = re.search(r"Emscripten(?: SDK)? (\d+\.\d+\.\d+)", line)
        if found:
            return found[1], version
    return None


def repository(package):
    url = package.get("repository", "")
    url = url.get("url", "") if isinstance(url, dict) else url
    return re.sub(r"^git\+|\.git$", "", url)


def offer(folder, maintainer, epoch):
    package = json.loads((folder / "package.json").read_text())
    changelog = folder / "CHANGELOG.md"
    build = emscripten_build(changelog.read_text()) if changelog.exists() else None
    day = datetime.datetime.fromtimestamp(epoch, datetime.timezone.utc).date()
    until = day.replace(year=day.year + 3, day=min(day.day, 28) if day.month == 2 else day.day)
    built = (f"Its changelog gives the build: Emscripten SDK {build[0]} (from its version {build[1]} on)."
             if build else "Its changelog names no Emscripten version.")
    paragraphs = [
        f"{', '.join(OBJECT_FILES[:-1])} and {OBJECT_FILES[-1]} in the page's folder "
        f"emulators/ are object code of the npm package \"{package['name']}\", version {package['version']}, by "
        f"{package.get('author', 'its authors')}, from {repository(package)}, under the "
        f"GNU General Public License, version 2 ({package.get('license', 'GPL-2.0')}): the "
        f"licence is emulators/LICENSE, the package's own package.json emulators/package.json. "
        f"{built} The package holds no source of these files and names no commit of them.",
        f"Written offer. For three years from {day}, until {until}, and for three years "
        f"after we last distribute these files, whichever ends later, {maintainer} will give "
        f"any third party, for a charge no more than our cost of physically performing "
        f"source distribution, a complete machine-readable copy of the corresponding source "
        f"code of these files, to be distributed under the terms of Sections 1 and 2 of the "
        f"GNU General Public License, version 2, on a medium customarily used for software "
        f"interchange. Write to that address and name \"{package['name']} "
        f"{package['version']}\".",
        "If you pass these files on, non-commercially, you may pass this offer on with "
        "them (section 3(c)); otherwise give the source with them or make an offer of "
        "your own (sections 3(a) and 3(b)).",
    ]
    title = f"The source of the emulator, {package['name']} {package['version']}"
    return "\n\n".join([title, *(textwrap.fill(p, 72) for p in paragraphs)]) + "\n"


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip().splitlines()[4])
    sys.stdout.write(offer(Path(sys.argv[1]), sys.argv[2], int(sys.argv[3])))
