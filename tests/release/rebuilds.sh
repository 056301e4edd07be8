#!/usr/bin/env bash
# The release built again, each time its way, and each SHA256SUMS compared
# with the first's: under umask 077 and 002, two runs at once in one
# checkout, with Make; under en_US.UTF-8, which orders the files' names
# unlike C; with Ninja, in work folders of its own; from a clone elsewhere
# that holds an untracked page file, with the caller's build settings and
# a PATH whose g++ fails; and a run into a folder where a file appears
# during the build, which fails naming it and leaves it as it was. Stale
# files where a work folder might be never reach a release.
# Usage: rebuilds.sh FIRST   (the release folder the others are compared with)
set -u
cd "$(dirname "$0")/../.."
root=$PWD
. tests/expect.sh
first=$(realpath "$1")
again=$root/build/release-again
rm -rf "$again"
mkdir -p "$again"

release() { # NAME, command...: the command runs scripts/release.sh into $again/NAME, logged in NAME.log
    "${@:2}" "$root/scripts/release.sh" "$again/$1" >"$again/$1.log" 2>&1
}
same() { # NAME, exit code, what
    expect "$3: finished" 0 "$2"
    [ "$2" -eq 0 ] || tail -20 "$again/$1.log"
    expect "$3: the same files" "$(cat "$first/SHA256SUMS")" "$(cat "$again/$1/SHA256SUMS" 2>&1)"
    local folders
    folders=$(sed -n 's/^scripts\/release.sh: [a-z]* built by .* in \(.*\)\/[a-z]*$/\1/p' "$again/$1.log" | sort -u)
    expect "$3: one work folder, removed" "1 0" \
        "$(grep -c . <<<"$folders") $(while read -r folder; do [ ! -e "$folder" ] || echo "$folder"; done <<<"$folders" | grep -c .)"
}
said() { # NAME, what, text the run's log holds
    expect "$2" yes "$(grep -qF -- "$3" "$again/$1.log" && echo yes)"
}
with_umask() { (umask "$1" && "${@:2}"); }

# Stale files where a work folder would be, were it not each run's own.
trap 'rm -rf build/release-work/zips build/release-work/source' EXIT
mkdir -p build/release-work/zips/web build/release-work/source/web
echo stale >build/release-work/zips/web/stale.js
echo stale >build/release-work/source/web/stale.js

release umask-077 with_umask 077 env -u CMAKE_GENERATOR &
umask_077=$!
release umask-002 with_umask 002 env -u CMAKE_GENERATOR &
umask_002=$!
wait $umask_077
same umask-077 $? "umask 077, at once with umask 002"
wait $umask_002
same umask-002 $? "umask 002, at once with umask 077"
said umask-077 "umask 077: the run had it" "(the caller's: 0077)"
said umask-002 "umask 002: the run had it" "(the caller's: 0002)"
expect "with Make: every build" 3 "$(grep -c ' built by Unix Makefiles in ' "$again/umask-077.log")"

# A locale that orders the release files' names unlike C (built here, as
# the machine may have none but C).
mkdir -p build/locales && localedef -i en_US -f UTF-8 build/locales/en_US.UTF-8
c=$(cd "$first" && LC_ALL=C bash -c 'echo *')
en_US=$(cd "$first" && LOCPATH="$root/build/locales" LC_ALL=en_US.UTF-8 bash -c 'echo *')
expect "en_US.UTF-8 orders the release files unlike C" yes "$([ "$c" != "$en_US" ] && echo yes)"
release en_US env LOCPATH="$root/build/locales" LC_ALL=en_US.UTF-8
same en_US $? "en_US.UTF-8"
expect "en_US.UTF-8: the locale kept" "" "$(sed -n 's/.*; dropped: //p' "$again/en_US.log" | grep -owE 'LC_ALL|LOCPATH')"

# With Ninja, and at the same time a run whose folder gets a file of the
# caller's once the run has checked it.
release ninja env CMAKE_GENERATOR=Ninja &
ninja=$!
release overwrite &
overwrite=$!
for _ in $(seq 600); do
    grep -q '^scripts/release.sh: commit ' "$again/overwrite.log" 2>/dev/null && break
    sleep 0.1
done
mkdir "$again/overwrite" && echo "the caller's own" >"$again/overwrite/RELEASE-NOTES.md"
wait $ninja
same ninja $? "Ninja"
expect "with Ninja: every build" 3 "$(grep -c ' built by Ninja in ' "$again/ninja.log")"
wait $overwrite
expect "a file put in the folder during the build: the run fails" 1 $?
said overwrite "a file put in the folder during the build: named" \
    "scripts/release.sh: $again/overwrite/RELEASE-NOTES.md appeared while the release was built: not overwritten, nothing written"
expect "a file put in the folder during the build: left as it was, nothing beside it" \
    "RELEASE-NOTES.md:the caller's own" "$(cd "$again/overwrite" && grep -H . -- *)"

# From a clone, FOLDER relative to where the caller stands; the caller's
# flags, compilers, make and dpkg settings, PATH and an exported cmake
# function that fails are not the release's.
git clone -q "$root" "$again/clone"
echo 'document.title = "not released";' >"$again/clone/web/stray.js"
mkdir "$again/bin"
printf '#!/bin/sh\necho "the caller'"'"'s g++" >&2\nexit 1\n' >"$again/bin/g++"
chmod +x "$again/bin/g++"
(cd "$again" && env PATH="$again/bin:$PATH" CXXFLAGS=-g CFLAGS=-g CPPFLAGS=-DNDEBUG \
    LDFLAGS=-Wl,--build-id=none CXX=clang++ CC=clang DEB_BUILD_OPTIONS=noopt \
    DEB_CXXFLAGS_APPEND=-O0 DEB_BUILD_MAINT_OPTIONS=hardening=-all MAKEFLAGS=-k \
    CMAKE_BUILD_TYPE=Debug LIBRARY_PATH=/nonexistent \
    'BASH_FUNC_cmake%%=() { echo "the caller'"'"'s cmake" >&2; return 1; }' clone/scripts/release.sh from-clone) \
    >"$again/from-clone.log" 2>&1
same from-clone $? "a clone, with the caller's build settings"
dropped=$(sed -n 's/.*; dropped: //p' "$again/from-clone.log")
expect "the caller's settings: dropped, and said so" "" "$(for name in CC CFLAGS CMAKE_BUILD_TYPE \
    CPPFLAGS CXX CXXFLAGS DEB_BUILD_MAINT_OPTIONS DEB_BUILD_OPTIONS DEB_CXXFLAGS_APPEND LDFLAGS \
    LIBRARY_PATH MAKEFLAGS; do [[ " $dropped " == *" $name "* ]] || echo "$name"; done)"
expect "a clone: the folder where the caller stands" "yes no" \
    "$([ -d "$again/from-clone" ] && echo yes) $([ -e "$again/clone/from-clone" ] && echo yes || echo no)"
exit $((failures > 0))
