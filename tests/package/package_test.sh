#!/usr/bin/env bash
# The Debian package: its fields, files and modes, Debian's rules (lintian)
# and hardening (hardening-check), the libraries it needs, then,
# as root, dpkg -i beside speedtest-cli (over an older version too), the
# installed command run with no terminal at all, its man page, and removal
# leaving nothing behind. A speedtst package installed before is saved
# first (dpkg-repack) and put back afterwards as it was. Not as root, or
# when such a package cannot be saved, the package is checked unpacked
# instead, and installing and removing it are reported as skipped.
# Usage: package_test.sh PACKAGE.deb
set -u
package=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$here/../expect.sh"

field() { dpkg-deb --field "$1" "$2"; }

# dpkg takes one lock for the whole machine: wait while another install holds it.
dpkg_unlocked() {
    local output status
    for _ in $(seq 1 120); do
        output=$(dpkg "$@" 2>&1)
        status=$?
        if [ $status -eq 0 ] || ! grep -q 'lock' <<<"$output"; then
            printf '%s\n' "$output"
            return $status
        fi
        sleep 1
    done
    printf '%s\n' "$output"
    return 1
}

# The run of a command: no terminal (a session of its own), both handles redirected.
check_run() { # what, command
    setsid --wait "$2" </dev/zero >"$work/out" 2>"$work/err"
    expect "$1: exit code with no terminal" 0 $?
    python3 "$here/../transcript.py" "$work/out"
    expect "$1: the transcript" 0 $?
    expect "$1: nothing on standard error" "" "$(cat "$work/err")"
    setsid --wait "$2" </dev/null >/dev/null 2>&1
    expect "$1: input and output /dev/null, no terminal: exit code" 0 $?
}

check_page() { # what, man arguments
    warnings=$(MANWIDTH=80 MANPAGER=cat man --warnings "${@:2}" 2>&1 >"$work/page")
    expect "$1: rendered without warnings" "" "$warnings"
    expect "$1: its name line" "speedtst - tell how fast the computer is" \
        "$(sed -n '/^NAME/{n;s/^ *//;p}' "$work/page")"
}

# --- the package itself --------------------------------------------------------
expect "package name" speedtst "$(field "$package" Package)"
expect "section" utils "$(field "$package" Section)"
expect "maintainer: a name and an address" yes \
    "$(field "$package" Maintainer | grep -qE '^[^<]+ <[^@> ]+@[^> ]+>$' && echo yes)"
expect "a description of more than one line" yes \
    "$([ "$(field "$package" Description | wc -l)" -gt 1 ] && echo yes)"
files=$(dpkg-deb --contents "$package" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\.||' | sort)
expect "the files" "/usr/bin/speedtst
/usr/share/doc/speedtst/changelog.gz
/usr/share/doc/speedtst/copyright
/usr/share/man/man1/speedtst.1.gz" "$files"
# Modes as Debian gives them, whatever the builder's umask: every other
# user reads the files, and the ar members too.
expect "modes: folders 0755, the program 0755, the other files 0644, owned by root" "" \
    "$(dpkg-deb --contents "$package" | awk '$2 != "root/root" ||
        ($1 != "drwxr-xr-x" && $1 != "-rw-r--r--" && !($1 == "-rwxr-xr-x" && $6 == "./usr/bin/speedtst"))')"
expect "the ar members: mode 0644" "" "$(ar tv "$package" | awk '$1 != "rw-r--r--"')"

dpkg-deb --extract "$package" "$work/unpacked"
# Each library the command links comes from a package that Depends names.
depends=$(field "$package" Depends)
libraries=$(ldd "$work/unpacked/usr/bin/speedtst" | awk '$2 == "=>" {print $1, $3}')
while read -r library path; do
    owner=$(dpkg -S "$path" 2>/dev/null | head -1 | cut -d: -f1)
    expect "Depends names ${owner:-a package} of $library" yes \
        "$([ -n "$owner" ] && grep -qE "(^|, )$owner( |,|$)" <<<"$depends" && echo yes)"
done <<<"$libraries"
expect "copyright: the MIT (Expat) licence" yes \
    "$(grep -q '^License: Expat$' "$work/unpacked/usr/share/doc/speedtst/copyright" && echo yes)"
place=$("$work/unpacked/usr/bin/speedtst" --version | grep -o '/usr/[^ ]*copyright')
expect "--version: the licence's place is a file of the package" /usr/share/doc/speedtst/copyright \
    "$(grep -xF "${place:-none}" <<<"$files")"
lintian --fail-on error,warning --pedantic --display-info --display-experimental "$package" \
    >"$work/lintian" 2>&1
expect "lintian finds no error and no warning" 0 $?
expect "lintian, pedantic, with information and experimental tags: no tag at all" "" \
    "$(grep -v 'root privileges' "$work/lintian")"
# Its hardening and strip tags are only information: each is asked for here.
expect "lintian: no hardening, strip or unused override tag" "" \
    "$(grep -E ': (hardening-|binary-has-unneeded-section|unused-override)' "$work/lintian")"

# Debian's hardening, checked on the program as packed. Control-flow
# protection needs C start files built for it, which Debian 12's are not.
hardening-check --nocfprotection "$work/unpacked/usr/bin/speedtst" >"$work/hardening"
expect "hardening-check: PIE, stack protector, fortified functions, read-only relocations, immediate binding" 0 $?
grep -v ':$' "$work/hardening"
"$here/../binary/needed_libraries.sh" readelf "$work/unpacked/usr/bin/speedtst"
expect "the program packed needs the C and terminfo libraries only" 0 $?

skip_installing() { # why
    check_run "the unpacked command" "$work/unpacked/usr/bin/speedtst"
    check_page "the unpacked man page" -l "$work/unpacked/usr/share/man/man1/speedtst.1.gz"
    echo "SKIP installing and removing the package: $1"
    exit $((failures > 0))
}

[ "$(id -u)" -eq 0 ] || skip_installing "dpkg -i needs root"

# --- a speedtst package installed before: saved, put back at the end -----------
before=$(dpkg-query -W -f='${Status}|${Version}' speedtst 2>/dev/null)
case $before in
"" | *" not-installed|"*) before="" ;;
*" ok installed|"*)
    command -v dpkg-repack >/dev/null ||
        skip_installing "speedtst ${before#*|} is installed, and dpkg-repack, to save it, is not"
    mkdir "$work/saved"
    (cd "$work/saved" && dpkg-repack speedtst >"$work/repack.log" 2>&1) ||
        skip_installing "dpkg-repack cannot save the installed speedtst: $(tail -1 "$work/repack.log")"
    selection=$(dpkg --get-selections speedtst)
    automatic=$(apt-mark showauto speedtst 2>/dev/null)
    ;;
*) skip_installing "speedtst is in dpkg's state '${before%|*}', which this test would change" ;;
esac

put_back() {
    [ -n "$before" ] || return 0
    dpkg_unlocked --install "$work"/saved/*.deb >/dev/null
    dpkg --set-selections <<<"$selection"
    [ -z "$automatic" ] || apt-mark auto speedtst >/dev/null
    before=""
}
trap 'put_back; rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM

# --- installed, as root ----------------------------------------------------------
expect "speedtest-cli is installed, with /usr/bin/speedtest" "speedtest-cli: /usr/bin/speedtest" \
    "$(dpkg -S /usr/bin/speedtest 2>&1)"
dpkg_unlocked --purge speedtst >/dev/null
output=$(dpkg_unlocked --remove speedtst)
expect "removing it while not installed: exit code" 0 $?
expect "removing it while not installed: dpkg says so" yes \
    "$(grep -q "speedtst which isn't installed" <<<"$output" && echo yes)"

# An older version, made from this one, then this one over it.
dpkg-deb --raw-extract "$package" "$work/older"
sed -i 's/^Version: .*/Version: 0.1/' "$work/older/DEBIAN/control"
dpkg-deb --root-owner-group --build "$work/older" "$work/older.deb" >/dev/null
dpkg_unlocked --install "$work/older.deb" >/dev/null
expect "the older version installs" 0 $?
dpkg_unlocked --install "$package" >"$work/log"
expect "dpkg -i over the older version" 0 $?
expect "the version installed" "install ok installed $(field "$package" Version)" \
    "$(dpkg-query -W -f='${Status} ${Version}' speedtst)"
expect "speedtest-cli still owns /usr/bin/speedtest" "speedtest-cli: /usr/bin/speedtest" \
    "$(dpkg -S /usr/bin/speedtest 2>&1)"
# The package's own files, by their paths: a speedtst of the user's own
# (cmake --install into /usr/local) may stand first on the PATH and in man's.
expect "dpkg: the package owns /usr/bin/speedtst" "speedtst: /usr/bin/speedtst" "$(dpkg -S /usr/bin/speedtst 2>&1)"
first=$(command -v speedtst)
[ "$first" = /usr/bin/speedtst ] ||
    echo "NOTE another speedtst stands first on the PATH: ${first:-none}; the package's is tested as /usr/bin/speedtst"
expect "man finds the package's page" yes \
    "$(man -aw speedtst 2>/dev/null | grep -qx /usr/share/man/man1/speedtst.1.gz && echo yes)"

check_run "the installed command" /usr/bin/speedtst
check_page "the installed man page" -l /usr/share/man/man1/speedtst.1.gz

dpkg_unlocked --remove speedtst >/dev/null
expect "dpkg -r" 0 $?
left=$(for file in $files /usr/share/doc/speedtst; do [ ! -e "$file" ] || echo "$file"; done)
expect "nothing left after removal" "" "$left"
dpkg_unlocked --purge speedtst >/dev/null
expect "dpkg -P" 0 $?
expect "the package is gone" "" "$(dpkg-query -W -f='${Status}' speedtst 2>/dev/null)"
expect "speedtest-cli's command is still there" yes "$([ -x /usr/bin/speedtest ] && echo yes)"

if [ -n "$before" ]; then
    was="$before $selection $automatic"
    put_back
    expect "the speedtst installed before is back as it was" "$was" \
        "$(dpkg-query -W -f='${Status}|${Version}' speedtst) $(dpkg --get-selections speedtst) $(
            apt-mark showauto speedtst)"
fi
exit $((failures > 0))
