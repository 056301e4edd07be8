#!/usr/bin/env python3
"""What a release folder holds, as a user unpacks it.

usage: release_files.py FOLDER

The files and their names, in SHA256SUMS in the order CONTRIBUTING.md
gives; each zip's entries, their modes and times (the last commit's, or
SOURCE_DATE_EPOCH); the licence in every zip, with CR LF line ends for DOS;
one SPEEDTST.COM in the DOS zip and the page; the emulator's package.json
and its source offer in the page, answered by the package's Maintainer;
the release note, this version's entry of CHANGELOG.md and the same offer.
"""
import json
import os
import re
import subprocess
import sys
import time
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent.parent
sys.dont_write_bytecode = True  # no cache beside the sources
sys.path.insert(0, str(Path(__file__).resolve().parent))
import expectations  # noqa: E402
from expectations import expect  # noqa: E402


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


def documented_order(names):
    """The release files in the order CONTRIBUTING.md's release section lists them."""
    section = (ROOT / "CONTRIBUTING.md").read_text().split("\n## The release\n", 1)[1].split("\n## ", 1)[0]
    return sorted(names, key=lambda name: section.find(f"`{name}`") % (len(section) + 1))


def main(folder):
    folder = Path(folder)
    cmake_lists = (ROOT / "CMakeLists.txt").read_text()
    version = re.search(r"project\(speedtest VERSION ([0-9.]+)", cmake_lists)[1]
    maintainer = re.search(r'set\(SPEEDTEST_MAINTAINER "([^"]+)"', cmake_lists)[1]
    licence = (ROOT / "LICENSE").read_bytes()
    dos, web, windows = (f"speedtst-{version}-{pc}.zip" for pc in ("dos", "web", "windows"))
    deb = f"speedtst_{version}_amd64.deb"
    expect("the release files",
           sorted(["LICENSE", "RELEASE-NOTES.md", "SHA256SUMS", dos, web, windows, deb]),
           sorted(path.name for path in folder.iterdir()))
    expect("LICENSE is the project's", licence, (folder / "LICENSE").read_bytes())
    summed = [line.split("  ", 1)[1] for line in (folder / "SHA256SUMS").read_text().splitlines()]
    expect("SHA256SUMS: in the order CONTRIBUTING.md gives",
           documented_order(summed), summed)
    expect("SHA256SUMS: the notes, then the zips in name order, then the package",
           ["LICENSE", "RELEASE-NOTES.md", dos, web, windows, deb], summed)
    fields = subprocess.run(["dpkg-deb", "--field", str(folder / deb), "Maintainer"],
                            capture_output=True, text=True, check=True).stdout.strip()
    expect("the package's Maintainer: the project's one setting", maintainer, fields)

    with zipfile.ZipFile(folder / dos) as archive:
        check_entries(dos, archive, ["SPEEDTST.COM", "LICENSE.TXT"])
        expect(f"{dos}: LICENSE.TXT, the licence with CR LF line ends",
               licence.replace(b"\n", b"\r\n"), archive.read("LICENSE.TXT"))
        dos_program = archive.read("SPEEDTST.COM")
    with zipfile.ZipFile(folder / windows) as archive:
        check_entries(windows, archive, ["speedtst.exe", "LICENSE"])
        expect(f"{windows}: the licence", licence, archive.read("LICENSE"))
        program = archive.read("speedtst.exe")
        expect(f"{windows}: speedtst.exe, a Windows program", b"MZ", program[:2])
        expect(f"{windows}: its --version names the LICENSE beside it", True,
               b"see the file LICENSE beside speedtst.exe" in program)
    with zipfile.ZipFile(folder / web) as archive:
        names = set(entries(archive))
        expect(f"{web}: the page, the emulator's files and both licences", set(),
               {"index.html", "SPEEDTST.COM", "LICENSE", "emulators/", "emulators/LICENSE",
                "emulators/wdosbox.wasm"} - names)
        check_entries(web, archive, names)
        expect(f"{web}: the page's licence", licence, archive.read("LICENSE"))
        expect(f"{web}: the SPEEDTST.COM of the DOS zip", dos_program, archive.read("SPEEDTST.COM"))
        emulator = json.loads(archive.read("emulators/package.json"))
        locked = json.loads((ROOT / "web" / "package-lock.json").read_text())
        expect(f"{web}: the emulator's own package.json, of the version the page locks",
               ("emulators", locked["packages"]["node_modules/emulators"]["version"]),
               (emulator["name"], emulator["version"]))
        offer = archive.read("emulators/SOURCE-OFFER.txt").decode()
        told = [f"emulators\", version {emulator['version']}", "Written offer. For three years from",
                re.sub(r"^git\+|\.git$", "", emulator["repository"]["url"]), "GNU General Public",
                "Sections 1 and 2", "cost of physically performing source distribution",
                "Emscripten SDK"]
        expect(f"{web}: the source offer names the emulator, its upstream, its build, the terms",
               [], [text for text in told if text not in " ".join(offer.split())])
        expect(f"{web}: the source offer is answered by the package's Maintainer", True,
               maintainer in " ".join(offer.split()))

    notes = (folder / "RELEASE-NOTES.md").read_text()
    expect("the release note: this version's heading", f"## [{version}] - ",
           notes.splitlines()[0][:len(version) + 8])
    entry, _, offered = notes.partition("\n\n### The emulator's source, offered\n\n")
    changelog = (ROOT / "CHANGELOG.md").read_text()
    expect("the release note: an entry of CHANGELOG.md", True, entry in changelog)
    after = changelog[changelog.find(entry) + len(entry):].lstrip("\n")
    expect("the release note: the whole entry, up to the next one or the links", True,
           "\n## [" not in entry and (after == "" or after.startswith(("## [", "["))))
    expect("the release note: no link lines", [],
           [line for line in notes.splitlines() if re.match(r"\[[^\]]*\]: ", line)])
    expect("the release note: the page's source offer, after the entry", offer, offered)
    return expectations.failures


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[2])
    sys.exit(main(*sys.argv[1:]) > 0)
