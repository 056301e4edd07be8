"""speedtst.exe with its standard handles redirected, under Wine.
Usage: redirected_runs.py transcript|input_ends|output_devices|options speedtst.exe"""

import os
import subprocess
import sys
import tempfile

from wine_runs import RUN_TIMEOUT, Checks, transcript_lines, run_wine, run_wine_with_errors, \
    start_wine, whole_run_problems

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import command_cases  # noqa: E402  (the same table as on POSIX)

case, program = sys.argv[1], os.path.abspath(sys.argv[2])
windows_program = "Z:" + program.replace("/", "\\")
checks = Checks()
work = tempfile.TemporaryDirectory()


def transcript():
    """Endless input, one byte a key poll: the bytes of a whole run."""
    with open("/dev/zero", "rb") as zeros:
        code, output = run_wine([program], stdin=zeros)
    checks.equal(0, code, "exit code")
    lines = transcript_lines(output)
    checks.check(lines is not None, "plain CR LF lines, no control sequences", repr(output))
    problems = whole_run_problems(lines or [])
    checks.check(not problems, "four samples, their average and its rating", "; ".join(problems))
    print(output.decode(errors="replace"), end="")


def input_ends():
    """The end of input ends the run in the first wait: nothing is written."""
    empty = os.path.join(work.name, "empty.txt")
    open(empty, "wb").close()
    cases = [
        ("/dev/null", [program], {}),
        ("an empty file", [program], {"stdin": open(empty, "rb")}),
        ("a pipe closed at once", [program], {"input": b""}),
        ("a pipe of bytes: a, NUL, 1Ah, CR, LF, an escape sequence", [program],
         {"input": b"a\0\x1a\r\n\x1b[A"}),
        ("the NUL device, by cmd", ["cmd", "/c", windows_program + " < NUL"], {}),
    ]
    for name, args, options in cases:
        checks.equal((0, b""), run_wine(args, cwd=work.name, **options), f"input from {name}")


def output_devices():
    """Output that goes nowhere neither hangs nor crashes the run: all at once."""
    zeros = open("/dev/zero", "rb")
    closed_pipe = start_wine([program], zeros, subprocess.PIPE)
    closed_pipe.stdout.close()
    cmd_output = tempfile.TemporaryFile()
    runs = [
        ("/dev/null", start_wine([program], zeros, subprocess.DEVNULL)),
        ("a full disk (/dev/full)", start_wine([program], zeros, open("/dev/full", "wb"))),
        ("a pipe whose reader has closed", closed_pipe),
        ("the NUL device, by cmd",
         start_wine(["cmd", "/c", windows_program + " > NUL"], zeros, cmd_output)),
    ]
    for name, run in runs:
        try:
            code = run.wait(timeout=RUN_TIMEOUT)
        except subprocess.TimeoutExpired:
            run.kill()
            code = "no end"
        checks.equal(0, code, f"output to {name}: exit code")
    cmd_output.seek(0)
    checks.equal(b"", cmd_output.read(), "output to the NUL device reaches nothing else")


def options():
    """Each form of command line, answered as on POSIX with CR LF line ends;
    --help and --version into a full device."""
    directory = os.open(work.name, os.O_RDONLY | os.O_DIRECTORY)
    for arguments, answer in command_cases.CASES:
        problems = command_cases.problems(
            answer, *run_wine_with_errors([program, *arguments], stdin=directory), line_end="\r\n",
            pc="windows")
        checks.check(not problems, f"speedtst {' '.join(map(repr, arguments))}", "; ".join(problems))
    for option in ("--help", "-V"):
        with open("/dev/full", "wb") as full:
            code, _, errors = run_wine_with_errors([program, option], stdin=directory, stdout=full)
        problems = command_cases.write_error_problems(code, errors, "No space left on device",
                                                      line_end="\r\n")
        checks.check(not problems, f"speedtst {option} >/dev/full", "; ".join(problems))


{"transcript": transcript, "input_ends": input_ends, "output_devices": output_devices,
 "options": options}[case]()
checks.finish()
