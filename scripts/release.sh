#!/usr/bin/env bash
# Builds the release files of the last commit into FOLDER: the DOS and
# Windows programs, each zipped with the licence; the Debian package; the
# web page, zipped, with the emulator's source offer; LICENSE; this
# version's release note; and SHA256SUMS. FOLDER, taken from where the
# caller stands, must be new or empty; no file in it is ever overwritten.
# The builds are made from `git archive HEAD` in a work folder of the run's
# own, with none of the caller's build settings.
# Usage: scripts/release.sh [FOLDER]   (the checkout's build/release when none is given)
set -euo pipefail
fail() {
    echo "scripts/release.sh: $*" >&2
    exit 1
}
[ $# -le 1 ] || fail "usage: scripts/release.sh [FOLDER]"
root=$(cd "$(dirname "$0")/.." && pwd)
shown=${1:-$root/build/release}

# --- FOLDER, checked before anything is built ---------------------------------
if [ -L "$shown" ] && [ ! -e "$shown" ]; then
    fail "$shown is a symbolic link to nothing: name a new or empty folder"
fi
out=$(realpath -m -- "$shown")
if [ -e "$out" ]; then
    [ -d "$out" ] || fail "$shown is not a folder"
    [ -z "$(ls -A -- "$out")" ] || fail "$shown is not empty: name a new or empty folder"
    [ -w "$out" ] || fail "$shown is a folder you cannot write to"
else
    above=$(dirname -- "$out")
    while [ ! -e "$above" ] && [ ! -L "$above" ]; do above=$(dirname -- "$above"); done
    [ -d "$above" ] || fail "$shown is under $above, which is not a folder"
    [ -w "$above" ] || fail "$shown is under $above, which you cannot write to"
fi
runs=$root/build/release-work # each run's work folder is one of its folders
case "$out/" in
"$(realpath -m -- "$runs")"/*) fail "$shown is inside $runs, the runs' work folders" ;;
esac

# --- the commit --------------------------------------------------------------
cd "$root"
commit=$(git rev-parse --verify -q HEAD) || fail "not a git checkout with a commit: nothing to release"
changed=$(git status --porcelain --untracked-files=no)
[ -z "$changed" ] || fail "the tracked files differ from the last commit; commit or stash:
$changed"

# --- the environment ---------------------------------------------------------
# Nothing of the caller's reaches the compilers, CMake, dpkg-buildflags,
# make or npm but these: the locale, where files go, how npm reaches its
# registry, the generator and the number of jobs. The programs are the system's.
kept='^(HOME|USER|LOGNAME|TERM|TMPDIR|LANG|LANGUAGE|LC_[A-Z]+|LOCPATH|XDG_[A-Z_]+|npm_config_(cache|logs_dir)|NODE_EXTRA_CA_CERTS|SSL_CERT_(FILE|DIR)|[a-z]+_proxy|[A-Z]+_PROXY|SOURCE_DATE_EPOCH|CMAKE_GENERATOR|CMAKE_BUILD_PARALLEL_LEVEL)$'
dropped=()
for name in $(compgen -e); do
    [[ $name =~ $kept ]] || [ "$name" = PATH ] || { dropped+=("$name"); unset "$name" 2>/dev/null || true; }
done
while read -r _ _ name; do unset -f "$name"; done < <(declare -Fx)
export PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/sbin:/usr/sbin:/sbin TZ=UTC
caller_umask=$(umask)
# CPack gives the .deb's folders and ar members the modes of the files it
# writes: with this umask they are 0755 and 0644 whatever the caller's.
umask 022
# Every time stamp in the files (the .deb's ar and tar entries, the PE
# header of speedtst.exe, the zip entries, the man page) is the commit's.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct "$commit")}
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
echo "scripts/release.sh: commit $commit, SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH"
echo "scripts/release.sh: the caller's environment cleared but for HOME USER LOGNAME TERM TMPDIR,"
echo "  the locale, XDG_*, npm's cache, log folders, certificates and proxies, SOURCE_DATE_EPOCH,"
echo "  CMAKE_GENERATOR and CMAKE_BUILD_PARALLEL_LEVEL; dropped: ${dropped[*]:-nothing}"
echo "scripts/release.sh: PATH=$PATH TZ=UTC umask 0022 (the caller's: $caller_umask)"

# --- the builds, in a work folder of this run's own --------------------------
mkdir -p "$runs"
work=$(mktemp -d "$runs/run.XXXXXX")
trap 'rm -rf "$work"' EXIT
source=$work/source
zips=$work/zips # the folders that are zipped, one a PC
mkdir "$source"
git archive --format=tar "$commit" | tar -x -C "$source"
cd "$source"
cmake --preset dos -B "$work/dos"
cmake --build "$work/dos" -j "$jobs" --target speedtst
cmake --preset windows -B "$work/windows"
cmake --build "$work/windows" -j "$jobs" --target speedtst
cmake --preset deb -B "$work/deb"
cmake --build "$work/deb" -j "$jobs"
cpack --config "$work/deb/CPackConfig.cmake" -B "$work/deb/package"
web/build.sh "$zips/web" "$work/dos"
for build in dos windows deb; do
    echo "scripts/release.sh: $build built by $(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' \
        "$work/$build/CMakeCache.txt") in $work/$build"
done

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$work/deb/CMakeCache.txt")
deb=speedtst_${version}_$(dpkg --print-architecture).deb
# In this order in SHA256SUMS, whatever the locale.
files=(LICENSE RELEASE-NOTES.md "speedtst-$version-dos.zip" "speedtst-$version-web.zip"
       "speedtst-$version-windows.zip" "$deb")

release=$work/release
mkdir -p "$release" "$zips/dos" "$zips/windows"
cp LICENSE "$release/"
python3 scripts/release_note.py CHANGELOG.md "$version" "$zips/web/emulators/SOURCE-OFFER.txt" \
    >"$release/RELEASE-NOTES.md"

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

# --- into FOLDER, never over a file ------------------------------------------
# Each file is written only where nothing stands (noclobber opens it with
# O_EXCL), SHA256SUMS last; a file that appeared during the build stops the
# run, before any is written when it can.
mkdir -p -- "$out"
for file in "${files[@]}" SHA256SUMS; do
    [ ! -e "$out/$file" ] && [ ! -L "$out/$file" ] ||
        fail "$shown/$file appeared while the release was built: not overwritten, nothing written"
done
for file in "${files[@]}" SHA256SUMS; do
    (set -C && cat -- "$release/$file" >"$out/$file") 2>"$work/write-error" && continue
    grep -q 'cannot overwrite existing file' "$work/write-error" ||
        fail "cannot write $shown/$file: $(cat "$work/write-error")"
    fail "$shown/$file appeared while the release was built: not overwritten; only the files before it in SHA256SUMS are the release's"
done
echo "release files in $shown:"
cat "$out/SHA256SUMS"
