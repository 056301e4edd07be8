#!/usr/bin/env bash
# speedtst.exe as it ships: no debug sections, its own or the static runtime's.
# Usage: no_debug_sections.sh OBJDUMP speedtst.exe
set -u
. "$(dirname "$0")/../expect.sh"

sections=$("$1" -h "$2" | awk '$2 ~ /^\./ {print $2}')
expect "its sections read" yes "$(grep -qx '\.text' <<<"$sections" && echo yes)"
expect "no debug section" "" "$(grep '^\.debug' <<<"$sections")"
exit $((failures > 0))
