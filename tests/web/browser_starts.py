#!/usr/bin/env python3
"""A browser's start made again on a fault of the driver's or the browser's
own, a bounded number of times and said, and on no other fault: stand-ins
for chromedriver, Chromium and Firefox fail as those do for their first
starts, then run the real program.

usage: browser_starts.py CASE   (--list names the cases)
"""
import contextlib
import io
import sys
import tempfile
from pathlib import Path

import browsers

PORT_TAKEN = ('echo "[1.1][SEVERE]: bind() failed: Address already in use (98)"; '
              'echo "IPv4 port not available. Exiting..."; exit 1')
OTHER_FAULT = 'echo "Unknown option --port=0"; exit 1'
CHROMIUM_CRASH = 'echo "Received signal 11 SEGV_MAPERR 000000000008" >&2; kill -SEGV $$'
EXITS = 'echo "bad flag" >&2; exit 1'
FIREFOX_CRASH = "kill -SEGV $$"

# name: (the program stood in for, its fault, how many starts fail, the browser,
# whether it starts in the end, how many starts are made)
CASES = {
    "chromedriver_port_taken": ("CHROMEDRIVER", PORT_TAKEN, 2, "chromium", True, 3),
    "chromedriver_port_always_taken": ("CHROMEDRIVER", PORT_TAKEN, 3, "chromium", False, 3),
    "chromedriver_other_fault": ("CHROMEDRIVER", OTHER_FAULT, 1, "chromium", False, 1),
    "chromium_crashes": ("CHROMIUM", CHROMIUM_CRASH, 1, "chromium", True, 2),
    "chromium_exits": ("CHROMIUM", EXITS, 1, "chromium", False, 1),
    "firefox_crashes": ("FIREFOX", FIREFOX_CRASH, 2, "firefox", True, 3),
    "firefox_exits": ("FIREFOX", EXITS, 1, "firefox", False, 1),
    "firefox_exits_with_0": ("FIREFOX", "exit 0", 1, "firefox", False, 1),
}


def stand_in(folder, real, fault, failing):
    """A program that does fault for its first failing starts, then is real."""
    program = folder / "stand-in"
    starts = folder / "starts"
    program.write_text(f'#!/bin/sh\nn=$(cat "{starts}" 2>/dev/null || echo 0)\necho $((n + 1)) > "{starts}"\n'
                       f'[ "$n" -ge {failing} ] || {{ {fault}; }}\nexec "{real}" "$@"\n')
    program.chmod(0o755)
    return program, starts


def main():
    if sys.argv[1:] == ["--list"]:
        print(";".join(CASES))
        return 0
    program, fault, failing, browser_name, starts_in_end, starts_made = CASES[sys.argv[1]]
    folder = Path(tempfile.mkdtemp())
    stand_in_path, starts = stand_in(folder, getattr(browsers, program), fault, failing)
    setattr(browsers, program, str(stand_in_path))
    profile = folder / "profile"
    profile.mkdir()
    said = io.StringIO()
    failures = []
    try:
        with contextlib.redirect_stdout(said):
            browser = browsers.BROWSERS[browser_name](str(profile))
        try:
            answer = browser.js("6 * 7")
        finally:
            browser.quit()
        outcome = f"started, and runs a script: {answer}"
        if not starts_in_end or answer != 42:
            failures.append(outcome)
    except Exception as error:  # any fault of a start
        outcome = f"did not start: {error}"
        if starts_in_end:
            failures.append(outcome)
    print(outcome)
    made = int(starts.read_text())
    if made != starts_made:
        failures.append(f"{made} starts, not {starts_made}")
    again = [line for line in said.getvalue().splitlines() if "starting it again" in line]
    expected_again = [f"({n} of {browsers.STARTS})" for n in range(2, starts_made + 1)]
    if [line[line.rindex("("):] for line in again] != expected_again:
        failures.append(f"said {again!r}, not a line for each of {expected_again}")
    if not starts_in_end and starts_made == browsers.STARTS and f"at each of {browsers.STARTS} starts" \
            not in outcome:
        failures.append("the failure does not say that every start failed")
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
