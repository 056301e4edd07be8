#!/usr/bin/env python3
"""The built program's answer to each form of command line, and --help and
--version into an output that cannot take them.
Usage: options.py PROGRAM"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import command_cases  # noqa: E402

program = sys.argv[1]
folder = tempfile.TemporaryDirectory()
failures = 0


def report(name, problems):
    global failures
    print(("FAIL " if problems else "ok   ") + name + "".join("\n     " + p for p in problems))
    failures += bool(problems)


def run(arguments, stdout=subprocess.PIPE, close_output=False):
    """No terminal, so that a run clears no screen: the exit code, the output, the errors."""
    directory = os.open(folder.name, os.O_RDONLY | os.O_DIRECTORY)
    try:
        done = subprocess.run([program, *arguments], stdin=directory, stdout=stdout,
                              stderr=subprocess.PIPE, start_new_session=True, timeout=60,
                              preexec_fn=(lambda: os.close(1)) if close_output else None)
    finally:
        os.close(directory)
    return done.returncode, done.stdout or b"", done.stderr


for arguments, answer in command_cases.CASES:
    report(f"speedtst {' '.join(map(repr, arguments))}",
           command_cases.problems(answer, *run(arguments)))

# An answer that cannot be written: exit code 1 and why, as GNU tools say it.
for option in ("--help", "-V"):
    with open("/dev/full", "wb") as full:
        code, _, errors = run([option], stdout=full)
    report(f"speedtst {option} >/dev/full", command_cases.write_error_problems(
        code, errors, "No space left on device"))
    code, _, errors = run([option], stdout=subprocess.DEVNULL, close_output=True)
    report(f"speedtst {option} >&-", command_cases.write_error_problems(
        code, errors, "Bad file descriptor"))
sys.exit(failures > 0)
