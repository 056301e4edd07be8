"""What speedtst answers to each form of command line, on POSIX and on
Windows, as GNU getopt_long answers it. The tests of both PCs share the
table; each runs the program once a case, with a directory as standard
input, so that a run, and only a run, writes "ERROR" at its first key poll.
"""
import re
from pathlib import Path

RUN = b"ERROR\r\n\a"
TRY = "Try 'speedtst --help' for more information.\n"


def project_version():
    cmake_lists = (Path(__file__).resolve().parent.parent / "CMakeLists.txt").read_text()
    return re.search(r"project\(speedtest VERSION ([0-9.]+)", cmake_lists).group(1)


# Where each PC's release keeps the licence's text: the Debian package's
# copyright file (and cmake --install's, under its prefix), the Windows zip's LICENSE.
LICENCE_PLACES = {
    "posix": "see /usr/share/doc/speedtst/copyright from its package, the same\n"
             "file under the prefix of another install, or LICENSE in its source.\n",
    "windows": "see the file LICENSE beside speedtst.exe, or in its source.\n",
}


def version_text(pc):
    return (f"speedtst {project_version()}\n"
            "Copyright (C) 2026 the speedtest developers\n"
            f"License MIT: {LICENCE_PLACES[pc]}"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n")


def wrong(complaint):
    return f"speedtst: {complaint}\n{TRY}"


# (arguments, what they ask for: "run", "help", "version" or the text on
# standard error, exit code 2)
CASES = [
    ([], "run"),
    (["--"], "run"),
    (["--help"], "help"),
    (["-h"], "help"),
    (["--he"], "help"),
    (["--h"], "help"),
    (["--version"], "version"),
    (["-V"], "version"),
    (["--vers"], "version"),
    (["--v"], "version"),
    # The first option decides, wherever it stands among operands.
    (["-hV"], "help"),
    (["-Vh"], "version"),
    (["--version", "--help"], "version"),
    (["--help", "--version"], "help"),
    (["x", "--help"], "help"),
    (["--help", "x"], "help"),
    (["x", "y", "-V"], "version"),
    (["-h", "--bogus"], "help"),
    (["--bogus", "-h"], wrong("unrecognized option '--bogus'")),
    (["-xh"], wrong("invalid option -- 'x'")),
    (["x", "--bogus"], wrong("unrecognized option '--bogus'")),
    # Long options: a name, or a beginning of exactly one name, and no value.
    (["--helpme"], wrong("unrecognized option '--helpme'")),
    (["--helpme=x"], wrong("unrecognized option '--helpme=x'")),
    (["---help"], wrong("unrecognized option '---help'")),
    (["--help=yes"], wrong("option '--help' doesn't allow an argument")),
    (["--vers="], wrong("option '--version' doesn't allow an argument")),
    (["--=x"], wrong("option '--=x' is ambiguous; possibilities: '--help' '--version'")),
    # Short options: h and V only.
    (["-x"], wrong("invalid option -- 'x'")),
    (["-v"], wrong("invalid option -- 'v'")),
    (["-H"], wrong("invalid option -- 'H'")),
    # Operands: none is taken; after "--" an option is one too.
    (["x"], wrong("extra operand 'x'")),
    (["x", "y"], wrong("extra operand 'x'")),
    (["-"], wrong("extra operand '-'")),
    ([""], wrong("extra operand ''")),
    (["--", "--help"], wrong("extra operand '--help'")),
    (["x", "--", "-h"], wrong("extra operand 'x'")),
]


def usage_problems(usage):
    """What the usage lacks of what it must tell."""
    told = ["Usage: speedtst [OPTION]\n", "  -h, --help     display this help and exit\n",
            "  -V, --version  output version information and exit\n", "about eight seconds",
            "</dev/zero", "ssh -t", "Ctrl+C does not stop it"]
    problems = [f"it does not tell {line!r}" for line in told if line not in usage]
    if not usage.startswith(told[0]):
        problems.append("it does not begin with the usage line")
    return problems


def problems(answer, code, output, errors, line_end="\n", pc="posix"):
    """How a run of the program on the PC pc (its exit code, the bytes on
    standard output and on standard error) differs from the answer of the table."""
    def text(data):
        return data.decode(errors="replace").replace(line_end, "\n")

    found = []
    if answer == "run":
        if (code, output, errors) != (0, RUN, b""):
            found.append(f"not a run: exit {code}, output {output!r}, errors {errors!r}")
        return found
    if answer in ("help", "version"):
        expected_code, expected_errors = 0, ""
    else:
        expected_code, expected_errors = 2, answer
    if code != expected_code:
        found.append(f"exit code {code}, not {expected_code}")
    if text(errors) != expected_errors:
        found.append(f"standard error {text(errors)!r}, not {expected_errors!r}")
    if line_end != "\n" and re.search(rb"(?<!\r)\n", output + errors):
        found.append("a line not ended by CR LF")
    if answer == "help":
        found += usage_problems(text(output))
        if RUN in output:
            found.append("it went on to run after the usage")
    elif answer == "version" and text(output) != version_text(pc):
        found.append(f"the version {text(output)!r}")
    elif answer not in ("help", "version") and output:
        found.append(f"standard output {output!r}, not nothing")
    return found


def write_error_problems(code, errors, reason, line_end="\n"):
    """How the end of an answer that could not be written differs from GNU's."""
    expected = f"speedtst: write error: {reason}{line_end}".encode()
    found = [] if code == 1 else [f"exit code {code}, not 1"]
    if errors != expected:
        found.append(f"standard error {errors!r}, not {expected!r}")
    return found
