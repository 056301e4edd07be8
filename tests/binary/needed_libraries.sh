#!/usr/bin/env bash
# The shared libraries the built program asks the dynamic loader for: the C
# library and the terminfo library, nothing of the C++ runtime.
# Usage: needed_libraries.sh READELF PROGRAM
set -u
readelf=$1
program=$2
. "$(dirname "$0")/../expect.sh"

dynamic=$("$readelf" -d "$program")
expect "readelf's exit code" 0 $?
# libtinfo.so.6 -> libtinfo: the versions are the system's own.
needed=$(sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' <<<"$dynamic" | sed 's/\.so.*//' | sort | tr '\n' ' ')
expect "the libraries it needs" "libc libtinfo " "$needed"
exit $((failures > 0))
