#!/usr/bin/env bash
# The benchmark's report into a file: plain text, whatever the terminal's kind.
# Usage: plain_text_into_a_file.sh BENCHMARK
set -u
. "$(dirname "$0")/../tests/expect.sh"
out=$(mktemp)
trap 'rm -f "$out"' EXIT

TERM=xterm-256color "$1" --benchmark_min_time=0.01 >"$out"
expect "exit code" 0 $?
expect "the ratio line" yes \
    "$(grep -qE '^counted pass / bare clock read: [0-9]+\.[0-9]+$' "$out" && echo yes)"
expect "no escape byte" 0 "$(grep -c $'\e' "$out")"
exit $((failures > 0))
