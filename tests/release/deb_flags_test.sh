#!/usr/bin/env bash
# The deb preset compiles as a Debian package is compiled: build type None,
# so that the optimisation is dpkg-buildflags' -O2 alone, its hardening
# flags, no -g, and no warning an error but those Debian's flags make so.
# Usage: deb_flags_test.sh
set -u
cd "$(dirname "$0")/../.."
. tests/expect.sh
build=$(mktemp -d "$PWD/build/deb-flags-test.XXXXXX")
trap 'rm -rf "$build"' EXIT

env -u CXXFLAGS -u CPPFLAGS -u DEB_BUILD_OPTIONS cmake --preset deb -B "$build" >"$build/log" 2>&1
expect "the deb preset configures" 0 $?
expect "the build type" "None" "$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")"
# Every flag of every compile command that is an optimisation level, -g, or -Werror.
flags=$(python3 -c '
import json, sys
for command in json.load(open(sys.argv[1])):
    for flag in command["command"].split():
        if flag.startswith(("-O", "-g", "-Werror", "-fstack-protector", "-D_FORTIFY_SOURCE")):
            print(flag)' "$build/compile_commands.json" | sort -u | paste -sd ' ')
expect "the compilers' optimisation, debug, error and hardening flags" \
    "-D_FORTIFY_SOURCE=2 -O2 -Werror=format-security -fstack-protector-strong" "$flags"
exit $((failures > 0))
