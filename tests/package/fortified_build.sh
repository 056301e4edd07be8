#!/usr/bin/env bash
# The package's build fortifies what can overflow: with its compiler and
# flags, a read of a size known only when it runs, into an array of known
# size, becomes a call of __read_chk. (The program has no such read: each
# of its sizes is known when it is compiled, so it calls no fortified
# function.)
# Usage: fortified_build.sh BUILD   (the folder the deb preset configured)
set -u
cache=$1/CMakeCache.txt
work=$(mktemp -d "$1/fortified.XXXXXX")
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../expect.sh"

value() { sed -n "s/^$1:[A-Z]*=//p" "$cache"; }
compiler=$(value CMAKE_CXX_COMPILER)
read -ra flags <<<"$(value CMAKE_CXX_FLAGS) $(value CMAKE_CXX_FLAGS_RELEASE)"
"$compiler" "${flags[@]}" -x c++ -c -o "$work/probe.o" - <<'PROBE'
#include <unistd.h>
long probe(int handle, unsigned long size) {
    char bytes[16];
    return read(handle, bytes, size);
}
PROBE
expect "the probe compiles with the build's flags" 0 $?
expect "a read of a size known when it runs calls __read_chk" yes \
    "$(nm "$work/probe.o" | grep -q ' U __read_chk$' && echo yes)"
exit $((failures > 0))
