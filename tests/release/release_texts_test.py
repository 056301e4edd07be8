#!/usr/bin/env python3
"""The texts a release writes, on small changelogs and packages: the
release note (one version's entry, never a link line, then the offer) and
the emulator's source offer (its package, version, upstream, build, the
terms of GPL-2.0 section 3(b) and three years from the release's day).

usage: release_texts_test.py
"""
import calendar
import importlib.util
import json
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent.parent
sys.dont_write_bytecode = True  # no cache beside the sources
sys.path.insert(0, str(Path(__file__).resolve().parent))
import expectations  # noqa: E402
from expectations import expect  # noqa: E402


def load(path):
    found = importlib.util.spec_from_file_location(path.stem, path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


release_note = load(ROOT / "scripts" / "release_note.py")
source_offer = load(ROOT / "web" / "emulator_source_offer.py")

HEAD = "# Changelog\n\nIntro.\n\n## [Unreleased]\n\n- not yet\n\n"
ONE = "## [1.1.0] - 2027-02-01\n\n### Fixed\n\n- one\n"
OLDER = "## [1.0.0] - 2026-12-23\n\n### Added\n\n- first\n"
LINKS = "[1.1.0]: https://host/compare/v1.0.0...v1.1.0\n[1.0.0]: https://host/tag/v1.0.0\n"

# (what, changelog, version, the entry the note takes, or None: refused)
NOTES = [
    ("the last entry, before the links", HEAD + ONE + "\n" + OLDER + "\n" + LINKS, "1.0.0",
     OLDER.strip()),
    ("an entry between others", HEAD + ONE + "\n" + OLDER + "\n" + LINKS, "1.1.0", ONE.strip()),
    ("the only entry, no links", HEAD + OLDER, "1.0.0", OLDER.strip()),
    ("links straight after the heading's entry", HEAD + OLDER + LINKS, "1.0.0", OLDER.strip()),
    ("a version that is a prefix of another's", HEAD + "## [1.0.10] - 2027-01-01\n\n- ten\n",
     "1.0.1", None),
    ("no entry for the version", HEAD + OLDER, "2.0.0", None),
]
for what, changelog, version, entry in NOTES:
    note = release_note.note(changelog, version, "The offer.\n")
    expected = None if entry is None else f"{entry}\n\n### The emulator's source, offered\n\nThe offer.\n"
    expect(f"release note: {what}", expected, note)

with tempfile.TemporaryDirectory() as work:
    work = Path(work)
    (work / "CHANGELOG.md").write_text(HEAD)
    run = subprocess.run([sys.executable, ROOT / "scripts" / "release_note.py", work / "CHANGELOG.md",
                          "1.0.0", work / "CHANGELOG.md"], capture_output=True, text=True)
    expect("release note: no entry: exit 1, nothing written, said why",
           (1, "", f"{work / 'CHANGELOG.md'} has no entry for 1.0.0\n"),
           (run.returncode, run.stdout, run.stderr))

    package = {"name": "emulators", "version": "8.4.2", "author": "A. Author", "license": "GPL-2.0",
               "repository": {"type": "git", "url": "git+https://example.net/up/emulators.git"}}
    (work / "package.json").write_text(json.dumps(package))
    # (what, the package's changelog or None, the build the offer names)
    BUILDS = [
        ("the Emscripten SDK of an older entry",
         "# Changelog\n\n## v8.4.1\n\n- fixes\n\n## v8.4.0\n\n- Updating to Emscripten SDK 5.0.2.\n",
         "Its changelog gives the build: Emscripten SDK 5.0.2 (from its version 8.4.0 on)."),
        ("the newest of two", "## v9.0.0\n\n- Emscripten 6.1.0\n\n## v8.0.0\n\n- Emscripten SDK 4.0.0\n",
         "Its changelog gives the build: Emscripten SDK 6.1.0 (from its version 9.0.0 on)."),
        ("a changelog that names none", "## v8.4.1\n\n- fixes\n",
         "Its changelog names no Emscripten version."),
        ("no changelog", None, "Its changelog names no Emscripten version."),
    ]
    for what, changelog, build in BUILDS:
        if changelog is None:
            (work / "CHANGELOG.md").unlink(missing_ok=True)
        else:
            (work / "CHANGELOG.md").write_text(changelog)
        offer = " ".join(source_offer.offer(
            work, "Dev <dev@speed.test>", calendar.timegm((2026, 12, 23, 9, 0, 0))).split())
        told = ["emulators.js, wdosbox.js and wdosbox.wasm", '"emulators", version 8.4.2',
                "by A. Author", "from https://example.net/up/emulators,", build,
                "For three years from 2026-12-23, until 2029-12-23,", "Dev <dev@speed.test> will give",
                "any third party, for a charge no more than our cost of physically performing source "
                "distribution, a complete machine-readable copy of the corresponding source code",
                "under the terms of Sections 1 and 2", "on a medium customarily used for software "
                "interchange", 'name "emulators 8.4.2"']
        expect(f"source offer, {what}: it tells", [], [text for text in told if text not in offer])

    run = subprocess.run([sys.executable, ROOT / "web" / "emulator_source_offer.py", work, "Dev <d@e.test>",
                          "1797843600"], capture_output=True, text=True)
    expect("source offer: the command writes the offer", (0, source_offer.offer(work, "Dev <d@e.test>", 1797843600)),
           (run.returncode, run.stdout))

    # A release on 29 February: its third year ends on the 28th.
    offer = " ".join(source_offer.offer(
        work, "Dev <dev@speed.test>", calendar.timegm((2024, 2, 29, 23, 59, 59))).split())
    expect("source offer: from 29 February", True,
           "For three years from 2024-02-29, until 2027-02-28," in offer)
sys.exit(expectations.failures > 0)
