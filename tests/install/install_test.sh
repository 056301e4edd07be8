#!/usr/bin/env bash
# cmake --install into a DESTDIR whose path holds spaces, under two
# prefixes: the files in place, the man page rendered, the command run;
# then BUILD_DIR/uninstall.cmake: every file and every folder the install
# made removed, and nothing else (a folder that stood before, another's
# file, the other prefix's install).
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

# The first prefix's folders partly stand before: an empty man1 and a bin
# with another's program. A manifest that cannot be written (as one of an
# install made with sudo is to its builder) is no stop.
mkdir -p "$work/staging area 1/usr/share/man/man1" "$work/staging area 1/usr/bin"
echo "another's" >"$work/staging area 1/usr/bin/other"
touch "$build/install_manifest.txt" && chmod 0444 "$build/install_manifest.txt"
n=0
for prefix in /usr "/opt/speed test"; do
    n=$((n + 1))
    destdir="$work/staging area $n"
    DESTDIR=$destdir "$cmake" --install "$build" --prefix "$prefix" >"$work/log" 2>&1
    expect "$prefix: cmake --install" 0 $?
    root=$destdir$prefix
    expect "$prefix: the files installed" \
        "bin/speedtst share/doc/speedtst/changelog.gz share/doc/speedtst/copyright share/man/man1/speedtst.1.gz" \
        "$(cd "$root" && find . -type f ! -path ./bin/other | sed 's|^\./||' | sort | tr '\n' ' ' | sed 's/ $//')"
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

uninstall() { # DESTDIR, PREFIX
    DESTDIR=$1 "$cmake" -D "PREFIX=$2" -P "$build/uninstall.cmake" >"$work/log" 2>&1
    expect "$2: uninstall" 0 $?
}
uninstall "$work/staging area 1" /usr
expect "/usr: what stood before is left, the rest is gone" \
    "./usr ./usr/bin ./usr/bin/other ./usr/share ./usr/share/man ./usr/share/man/man1" \
    "$(cd "$work/staging area 1" && find . -mindepth 1 | sort | paste -sd ' ')"
expect "/usr: the other prefix's install is left" yes \
    "$([ -x "$work/staging area 2/opt/speed test/bin/speedtst" ] && echo yes)"
uninstall "$work/staging area 2" "/opt/speed test"
expect "/opt/speed test: every folder the install made is gone, DESTDIR's too" no \
    "$([ -e "$work/staging area 2" ] && echo yes || echo no)"
expect "the notes of the installs are gone" "" "$(for root in "$work/staging area 1/usr" \
    "$work/staging area 2/opt/speed test"; do
    ls "$build/uninstall-$(printf '%s' "$root" | md5sum | cut -d' ' -f1).txt" 2>/dev/null; done)"
uninstall "$work/staging area 2" "/opt/speed test"
expect "an uninstall of what is not installed: says so" 4 "$(grep -c 'Not installed: ' "$work/log")"
exit $((failures > 0))
