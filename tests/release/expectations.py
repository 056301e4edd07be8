"""The release tests' one check: it says ok or FAIL with both sides, and
counts the failures, which decide the test's exit status."""

failures = 0


def expect(what, expected, actual):
    global failures
    if expected == actual:
        print(f"ok   {what}")
    else:
        print(f"FAIL {what}\n  expected: {expected!r}\n  actual:   {actual!r}")
        failures += 1
