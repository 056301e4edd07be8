#!/usr/bin/env bash
# The built program with its standard handles redirected: the bytes written
# and the exit code. Usage: redirected_handles.sh path/to/speedtest
set -u
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

check() { # name, expected, actual
    if [ "$2" != "$3" ]; then
        printf 'FAIL %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$3"
        failures=$((failures + 1))
    else
        printf 'ok   %s\n' "$1"
    fi
}

run_case() { # name, input file; the run must end at once with nothing written
    "$program" <"$2" >"$work/out" 2>"$work/err"
    check "$1: exit code" 0 "$?"
    check "$1: output" "" "$(od -An -c "$work/out")"
}

: >"$work/empty"
run_case "input from /dev/null" /dev/null
run_case "input from an empty file" "$work/empty"

# A pipe of bytes: one byte a key poll, so a few bytes end the run within
# the first wait, before any sample. Escape sequences and NUL are bytes too.
printf 'a\0\033[A\r\n' | "$program" >"$work/out"
check "input from a pipe of bytes: exit code" 0 "$?"
check "input from a pipe of bytes: output" "" "$(od -An -c "$work/out")"

exit $((failures > 0))
