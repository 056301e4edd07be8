"""speedtst.exe with its standard handles redirected, under Wine.
Usage: redirected_runs.py transcript|input_ends|output_devices|options speedtst.exe"""

import os
import re
import subprocess
import sys
import tempfile

from wine_runs import RUN_TIMEOUT, Checks, transcript_lines, run_wine, start_wine, \
    whole_run_problems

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
    """--help and --version answer on standard output with exit code 0; any
    other argument is ignored (the run then ends at the end of its input)."""
    cmake_lists = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                               "CMakeLists.txt")
    with open(cmake_lists) as file:
        version = re.search(r"project\(speedtest VERSION ([0-9.]+)", file.read()).group(1)
    checks.equal((0, f"speedtst {version}\r\n".encode()), run_wine([program, "--version"]),
                 "--version")
    code, usage = run_wine([program, "--help"])
    checks.equal(0, code, "--help: exit code")
    checks.check(usage.startswith(b"Usage: speedtst [--help | --version]\r\n"), "--help: the usage",
                 repr(usage))
    checks.check(b"\n" not in usage.replace(b"\r\n", b""), "--help: lines end with CR LF",
                 repr(usage))
    for told in (b"about eight seconds", b"</dev/zero", b"ssh -t"):
        checks.check(told in usage, f"--help tells: {told.decode()}", repr(usage))
    checks.equal((0, b""), run_wine([program, "--other"]), "another argument is ignored")


{"transcript": transcript, "input_ends": input_ends, "output_devices": output_devices,
 "options": options}[case]()
checks.finish()
