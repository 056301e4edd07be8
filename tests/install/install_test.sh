#!/usr/bin/env bash
# cmake --install into a DESTDIR whose path holds spaces, under two
# prefixes: the files in place, the man page rendered, the command run.
# Usage: install_test.sh CMAKE BUILD_DIR
set -u
cmake=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../expect.sh"

# The man page is dated by SOURCE_DATE_EPOCH, else by the last commit.
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
version=$(sed -n 's/^project(speedtest VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
date=$(date -u -d "@${SOURCE_DATE_EPOCH:-$(git -C "$source_dir" log -1 --format=%ct)}" +%F)

for prefix in /usr "/opt/speed test"; do
    destdir="$work/staging area ${#prefix}"
    DESTDIR=$destdir "$cmake" --install "$build" --prefix "$prefix" >"$work/log" 2>&1
    expect "$prefix: cmake --install" 0 $?
    root=$destdir$prefix
    expect "$prefix: the files installed" \
        "bin/speedtst share/doc/speedtst/changelog.gz share/doc/speedtst/copyright share/man/man1/speedtst.1.gz" \
        "$(cd "$root" && find . -type f | sed 's|^\./||' | sort | tr '\n' ' ' | sed 's/ $//')"
    expect "$prefix: the command is executable" yes "$([ -x "$root/bin/speedtst" ] && echo yes)"

    warnings=$(MANWIDTH=80 man --warnings -l "$root/share/man/man1/speedtst.1.gz" 2>&1 >"$work/page")
    expect "$prefix: man -l renders the page without warnings" "" "$warnings"
    expect "$prefix: the page's name line" "speedtst - tell how fast the computer is" \
        "$(sed -n '/^NAME/{n;s/^ *//;p}' "$work/page")"
    expect "$prefix: the page's footer: the command, the version, the date of the sources" \
        "speedtst $version $date SPEEDTST(1)" "$(tail -n 1 "$work/page" | tr -s ' ')"

    "$root/bin/speedtst" </dev/null >"$work/out"
    expect "$prefix: the installed command ends at the end of its input" "0 0" \
        "$? $(wc -c <"$work/out")"
done
exit $((failures > 0))
