#!/usr/bin/env bash
# scripts/release.sh writes only into a new or empty folder: one that holds
# anything, a file in the folder's place, or a folder inside its own work
# folder is refused before anything is built, and left as it was.
# Usage: folder_test.sh
set -u
cd "$(dirname "$0")/../.."
. tests/expect.sh
work=$(mktemp -d build/folder-test.XXXXXX)
trap 'rm -rf "$work" build/release-work/folder-test' EXIT

refused() { # what, FOLDER
    local before after
    before=$(find "$2" -exec stat -c '%n %s %Y' {} + 2>/dev/null)
    scripts/release.sh "$2" >"$work/out" 2>&1
    expect "$1: refused" 1 $?
    expect "$1: says why" yes "$(grep -q "^scripts/release.sh: $2 is" "$work/out" && echo yes)"
    after=$(find "$2" -exec stat -c '%n %s %Y' {} + 2>/dev/null)
    expect "$1: left as it was" "$before" "$after"
}

mkdir -p "$work/holds-a-file" "$work/holds-a-folder/empty"
echo "the builder's own" >"$work/holds-a-file/notes.txt"
echo "not a folder" >"$work/a-file"
mkdir -p build/release-work/folder-test
refused "a folder that holds a file" "$work/holds-a-file"
refused "a folder that holds an empty folder" "$work/holds-a-folder"
refused "a file" "$work/a-file"
refused "a folder inside the work folder" build/release-work/folder-test
exit $((failures > 0))
