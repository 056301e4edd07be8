# The check the shell tests share: expect prints ok or FAIL and counts the
# failures; a test ends with `exit $((failures > 0))`.
failures=0

expect() { # what, expected, actual
    if [ "$2" == "$3" ]; then
        printf 'ok   %s\n' "$1"
    else
        printf 'FAIL %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$3"
        failures=$((failures + 1))
    fi
}
