#!/usr/bin/env python3
"""Zips a folder's files, the same bytes from the same files on any machine.

usage: release_zip.py ZIP FOLDER

Every entry has the time SOURCE_DATE_EPOCH (UTC), mode 0755 for a folder
and 0644 for a file, whatever the umask and the files' own times; entries
are in the order of their names' bytes, with no extra fields.
"""
import os
import sys
import time
import zipfile
from pathlib import Path

ZIP_EPOCH = (1980, 1, 1, 0, 0, 0)  # the earliest time a zip entry can hold


def entry_time():
    stamp = time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"]))[:6]
    return max(stamp, ZIP_EPOCH)


def entry(name, mode, date_time):
    info = zipfile.ZipInfo(name, date_time)
    info.create_system = 3  # Unix, so that unzip gives the modes below
    info.external_attr = mode << 16
    info.compress_type = zipfile.ZIP_DEFLATED
    return info


def main(zip_path, folder):
    folder = Path(folder)
    date_time = entry_time()
    paths = sorted(folder.rglob("*"), key=lambda path: path.relative_to(folder).as_posix().encode())
    with zipfile.ZipFile(zip_path, "w", compresslevel=9) as archive:
        for path in paths:
            name = path.relative_to(folder).as_posix()
            if path.is_dir():
                archive.writestr(entry(name + "/", 0o040755, date_time), b"")
            else:
                archive.writestr(entry(name, 0o100644, date_time), path.read_bytes())


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[2])
    main(*sys.argv[1:])
