#!/usr/bin/env bash
# scripts/release.sh writes only into a new or empty folder, taken from
# where the caller stands, and builds only a commit: a folder that holds
# anything, a file in its place or above it, a symbolic link to nothing,
# a folder inside the runs' work folders, and a checkout whose tracked
# files have changes are each refused before anything is built, and left
# as they were.
# Usage: folder_test.sh
set -u
cd "$(dirname "$0")/../.."
root=$PWD
. tests/expect.sh
work=$(mktemp -d "$root/build/folder-test.XXXXXX")
trap 'rm -rf "$work" build/release-work/folder-test' EXIT

refused() { # what, the start of the reason, FOLDER, [the folder to run from]
    local before after why said
    cd "${4:-$root}" || return
    before=$(find "$3" -exec stat -c '%n %s %Y' {} + 2>/dev/null)
    "$root/scripts/release.sh" "$3" >"$work/out" 2>&1
    expect "$1: refused" 1 $?
    why="scripts/release.sh: $3 $2"
    said=$(head -1 "$work/out")
    expect "$1: says why" "$why" "${said:0:${#why}}"
    expect "$1: nothing built" "" "$(grep -l 'Preset CMake variables' "$work/out")"
    after=$(find "$3" -exec stat -c '%n %s %Y' {} + 2>/dev/null)
    expect "$1: left as it was" "$before" "$after"
    cd "$root" || return
}

mkdir -p "$work/holds-a-file" "$work/holds-a-folder/empty" "$work/caller/holds-a-file"
echo "the builder's own" >"$work/holds-a-file/notes.txt"
echo "the builder's own" >"$work/caller/holds-a-file/notes.txt"
echo "not a folder" >"$work/a-file"
ln -s "$work/nowhere" "$work/dangling"
mkdir -p build/release-work/folder-test
refused "a folder that holds a file" "is not empty" "$work/holds-a-file"
refused "a folder that holds an empty folder" "is not empty" "$work/holds-a-folder"
refused "a file" "is not a folder" "$work/a-file"
refused "a folder under a file" "is under $work/a-file, which is not a folder" "$work/a-file/release"
refused "a symbolic link to nothing" "is a symbolic link to nothing" "$work/dangling"
refused "a folder inside the work folders" "is inside" build/release-work/folder-test
# Were it taken from the checkout's root, it would be new there, and built.
refused "a relative folder, from where the caller stands" "is not empty" holds-a-file "$work/caller"

# A clone with a tracked file changed and an untracked file: refused,
# naming the change only (an untracked file is never in a release).
# The clone's release script is this checkout's, committed there.
git clone -q "$root" "$work/clone"
cp scripts/release.sh "$work/clone/scripts/release.sh"
git -C "$work/clone" -c user.name=test -c user.email=test@localhost commit -qam "the script under test" >/dev/null 2>&1
echo "# an edit not committed" >>"$work/clone/CMakeLists.txt"
echo "an untracked file" >"$work/clone/web/stray.js"
(cd "$work/clone" && scripts/release.sh "$work/from-clone") >"$work/out" 2>&1
expect "a changed tracked file: refused" 1 $?
expect "a changed tracked file: says which" \
    "scripts/release.sh: the tracked files differ from the last commit; commit or stash:
 M CMakeLists.txt" "$(cat "$work/out")"
expect "a changed tracked file: no folder made, no work folder left" "" \
    "$(ls -d "$work/from-clone" "$work"/clone/build/release-work/* 2>/dev/null)"
exit $((failures > 0))
