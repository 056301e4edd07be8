#!/usr/bin/env bash
# Builds the release files into one folder: SPEEDTST.COM for DOS,
# speedtst.exe for Windows, the Debian package for Linux, and SHA256SUMS.
# Usage: scripts/release.sh [FOLDER]   (build/release when none is given)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/release}
jobs=$(nproc)

# Every time stamp in the files (the .deb's ar and tar entries, the PE
# header of speedtst.exe) is the last commit's, so that two builds of one
# commit give the same bytes.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) || {
        echo "scripts/release.sh: not a git checkout: set SOURCE_DATE_EPOCH" >&2
        exit 1
    }
fi
export SOURCE_DATE_EPOCH

# Each build configured afresh: a cache left by an older configure (flags of
# an earlier toolchain file) never reaches a release file.
cmake --preset dos --fresh
cmake --build --preset dos -j "$jobs" --target speedtst
cmake --preset windows --fresh
cmake --build --preset windows -j "$jobs" --target speedtst
cmake --preset default --fresh
cmake --build --preset default -j "$jobs"
rm -rf build/default/package
cpack --preset default

rm -rf "$out"
mkdir -p "$out"
cp build/dos/SPEEDTST.COM build/windows/src/platform/win32/speedtst.exe \
    build/default/package/speedtst_*.deb "$out"
(cd "$out" && sha256sum -- * >SHA256SUMS)
echo "release files in $out:"
cat "$out/SHA256SUMS"
