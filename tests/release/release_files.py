#!/usr/bin/env python3
"""What a release folder holds, as a user unpacks it.

usage: release_files.py FOLDER

The files and their names; each zip's entries, their modes and times (the
last commit's, or SOURCE_DATE_EPOCH); the licence in every zip, with CR LF
line ends for DOS; one SPEEDTST.COM in the DOS zip and the page; the
release note, this version's entry of CHANGELOG.md.
"""
import os
import re
import subprocess
import sys
import time
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent.parent
failures = 0


def expect(what, expected, actual):
    global failures
    if expected == actual:
        print(f"ok   {what}")
    else:
        print(f"FAIL {what}\n  expected: {expected!r}\n  actual:   {actual!r}")
        failures += 1


def release_time():
    epoch = os.environ.get("SOURCE_DATE_EPOCH") or subprocess.run(
        ["git", "-C", str(ROOT), "log", "-1", "--format=%ct"], capture_output=True, text=True,
        check=True).stdout
    stamp = time.gmtime(int(epoch))
    return stamp[:5] + (stamp.tm_sec - stamp.tm_sec % 2,)  # a zip's time counts in 2 s


def entries(archive):
    return {info.filename: info for info in archive.infolist()}


def check_entries(name, archive, expected_names):
    infos = entries(archive)
    expect(f"{name}: the entries", sorted(expected_names), sorted(infos))
    expect(f"{name}: in the order of their names' bytes",
           sorted(infos, key=str.encode), [info.filename for info in archive.infolist()])
    modes = {info.filename: oct(info.external_attr >> 16) for info in infos.values()}
    expect(f"{name}: modes 0644, 0755 for a folder", {},
           {name: mode for name, mode in modes.items() if mode != ("0o40755" if name.endswith("/") else "0o100644")})
    expect(f"{name}: every time the release's", {release_time()},
           {info.date_time for info in infos.values()})
    expect(f"{name}: no extra fields", {b""}, {info.extra for info in infos.values()})


def main(folder):
    folder = Path(folder)
    version = re.search(r"project\(speedtest VERSION ([0-9.]+)", (ROOT / "CMakeLists.txt").read_text())[1]
    licence = (ROOT / "LICENSE").read_bytes()
    dos, web, windows = (f"speedtst-{version}-{pc}.zip" for pc in ("dos", "web", "windows"))
    expect("the release files",
           sorted(["LICENSE", "RELEASE-NOTES.md", "SHA256SUMS", dos, web, windows,
                   f"speedtst_{version}_amd64.deb"]), sorted(path.name for path in folder.iterdir()))
    expect("LICENSE is the project's", licence, (folder / "LICENSE").read_bytes())

    with zipfile.ZipFile(folder / dos) as archive:
        check_entries(dos, archive, ["SPEEDTST.COM", "LICENSE.TXT"])
        expect(f"{dos}: LICENSE.TXT, the licence with CR LF line ends",
               licence.replace(b"\n", b"\r\n"), archive.read("LICENSE.TXT"))
        dos_program = archive.read("SPEEDTST.COM")
    with zipfile.ZipFile(folder / windows) as archive:
        check_entries(windows, archive, ["speedtst.exe", "LICENSE"])
        expect(f"{windows}: the licence", licence, archive.read("LICENSE"))
        expect(f"{windows}: speedtst.exe, a Windows program", b"MZ", archive.read("speedtst.exe")[:2])
    with zipfile.ZipFile(folder / web) as archive:
        names = set(entries(archive))
        expect(f"{web}: the page, the emulator's files and both licences", set(),
               {"index.html", "SPEEDTST.COM", "LICENSE", "emulators/", "emulators/LICENSE",
                "emulators/wdosbox.wasm"} - names)
        check_entries(web, archive, names)
        expect(f"{web}: the page's licence", licence, archive.read("LICENSE"))
        expect(f"{web}: the SPEEDTST.COM of the DOS zip", dos_program, archive.read("SPEEDTST.COM"))

    notes = (folder / "RELEASE-NOTES.md").read_text()
    expect("the release note: this version's heading", f"## [{version}] - ",
           notes.splitlines()[0][:len(version) + 8])
    changelog = (ROOT / "CHANGELOG.md").read_text()
    expect("the release note: in CHANGELOG.md", True, notes in changelog)
    after = changelog[changelog.find(notes) + len(notes):].lstrip("\n")
    expect("the release note: the whole entry, up to the next one or the links", True,
           "\n## [" not in notes and (after == "" or after.startswith(("## [", "["))))
    return failures


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[2])
    sys.exit(main(*sys.argv[1:]) > 0)
