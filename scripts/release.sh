#!/usr/bin/env bash
# Builds the release files into FOLDER, which must be new or empty: the DOS
# and Windows programs, each zipped with the licence; the Debian package;
# the web page, zipped; LICENSE; this version's release note, its entry in
# CHANGELOG.md; and SHA256SUMS. The builds are made afresh in
# build/release-work, the script's own folder.
# Usage: scripts/release.sh [FOLDER]   (build/release when none is given)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/release}
work=build/release-work
zips=$work/zips # the folders that are zipped, one a PC
jobs=$(nproc)

fail() {
    echo "scripts/release.sh: $*" >&2
    exit 1
}

# It writes only into a folder that holds nothing, so it never overwrites
# or deletes a file that it did not make.
if [ -e "$out" ]; then
    [ -d "$out" ] || fail "$out is not a folder"
    [ -z "$(ls -A "$out")" ] || fail "$out is not empty: name a new or empty folder"
fi
case "$(realpath -m "$out")/" in
"$(realpath -m "$work")"/*) fail "$out is inside $work, which each run makes afresh" ;;
esac

# Every time stamp in the files (the .deb's ar and tar entries, the PE
# header of speedtst.exe, the zip entries) is the last commit's, so that two
# builds of one commit give the same bytes.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) ||
        fail "not a git checkout: set SOURCE_DATE_EPOCH"
fi
export SOURCE_DATE_EPOCH
# CPack gives the .deb's folders and ar members the modes of the files it
# writes: with this umask they are 0755 and 0644 whatever the builder's.
umask 022

# Each build made afresh, with the generator the builder chose: nothing of
# an older build (another toolchain's flags, another generator's files)
# reaches a release file.
rm -rf "$work"
cmake --preset dos -B "$work/dos"
cmake --build "$work/dos" -j "$jobs" --target speedtst
cmake --preset windows -B "$work/windows"
cmake --build "$work/windows" -j "$jobs" --target speedtst
cmake --preset deb -B "$work/deb"
cmake --build "$work/deb" -j "$jobs"
cpack --config "$work/deb/CPackConfig.cmake" -B "$work/deb/package"
web/build.sh "$zips/web" "$work/dos"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$work/deb/CMakeCache.txt")
deb=speedtst_${version}_$(dpkg --print-architecture).deb
files=(LICENSE RELEASE-NOTES.md "speedtst-$version-dos.zip" "speedtst-$version-web.zip"
       "speedtst-$version-windows.zip" "$deb")

release=$work/release
mkdir -p "$release" "$zips/dos" "$zips/windows"
cp LICENSE "$release/"
# This version's entry, from its heading to the next version's or to the links.
awk -v heading="## [$version]" '
    /^## \[/ { taken = index($0, heading) == 1 }
    /^\[[^]]*\]: / { taken = 0 }
    taken' CHANGELOG.md >"$release/RELEASE-NOTES.md"
[ -s "$release/RELEASE-NOTES.md" ] || fail "CHANGELOG.md has no entry for $version"

# DOS needs 8.3 names, and its TYPE and EDIT text ends each line with CR LF.
cp "$work/dos/SPEEDTST.COM" "$zips/dos/"
sed 's/$/\r/' LICENSE >"$zips/dos/LICENSE.TXT"
cp "$work/windows/src/platform/win32/speedtst.exe" LICENSE "$zips/windows/"
cp LICENSE "$zips/web/" # the page's own licence, beside the emulator's
for pc in dos web windows; do
    python3 scripts/release_zip.py "$release/speedtst-$version-$pc.zip" "$zips/$pc"
done
cp "$work/deb/package/$deb" "$release/"
(cd "$release" && sha256sum -- "${files[@]}" >SHA256SUMS)

mkdir -p "$out"
cp -- "${files[@]/#/$release/}" "$release/SHA256SUMS" "$out/"
echo "release files in $out:"
cat "$out/SHA256SUMS"
