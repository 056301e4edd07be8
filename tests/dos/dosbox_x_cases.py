#!/usr/bin/env python3
"""SPEEDTST.COM in DOSBox-X (the emulators package, under Node), on the
processors and in the setups that Debian's DOSBox does not offer (an
expanded-memory manager), for one case of CASES.

usage: dosbox_x_cases.py CASE NODE EMULATORS_DIST SPEEDTST.COM PCSTATE.COM
       dosbox_x_cases.py --list
Ends with 77 (skipped) when the emulators package is not installed.
"""

import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
import transcript  # noqa: E402

from dosbox_cases import Snapshot  # noqa: E402  (PCSTATE's snapshot)

CONFIG = """[dosbox]
machine=svga_s3
memsize=16
[cpu]
core=normal
cputype={cputype}
fpu={fpu}
cycles=fixed 3000
[dos]
{dos}
[autoexec]
mount c .
c:
RUN.BAT
"""

# The batch file ends waiting for keys, which keeps the emulated PC running
# until Node has read the files.
IDLE = ["echo done> DONE.TXT", ":idle", "pause > NUL", "goto idle"]

# SETTLE.COM, 8086 code: about a second of emulated time at 3000 cycles, then
# int 20h. A program that writes a file and ends in this DOSBox-X's first
# moments now and then crashes it ("null function or function signature
# mismatch" in DOS_CloseFile, from DOS_Terminate): 5 runs of 60 on an 8086,
# none of 60 after this wait. A crash later on is run again (EMULATOR_CRASH).
SETTLE = bytes.fromhex(
    "ba3200"  # mov dx, 50
    "b9ffff"  # 1: mov cx, 0FFFFh
    "e2fe"    # 2: loop 2b
    "4a"      # dec dx
    "75f8"    # jnz 1b
    "cd20")   # int 20h

# The expanded-memory manager that most 386 and 486 PCs load: DOS runs in
# virtual-8086 mode, at IOPL 3.
EMM386 = "xms=true\nems=emm386\nemm386 startup active=true"


# PCSTATE is 386 code: below a 386 the batch file itself reads the exit code.
def exit_code_by_batch(run="SPEEDTST > OUT.TXT"):
    return [
        run,
        "if errorlevel 1 goto nonzero",
        "echo exit 0> RC.TXT",
        "goto next",
        ":nonzero",
        "echo exit not 0> RC.TXT",
        ":next",
    ]


# This DOSBox-X's monitor crashes on long loops of INT 21h calls, so the run
# under it ends at its first key poll, at the end of an empty input.
UNDER_EMM386 = ["PCSTATE CPUMODE MODE.TXT"] + exit_code_by_batch("SPEEDTST < EMPTY.TXT > OUT.TXT")

NO_COPROCESSOR = [
    "PCSTATE COPROCESSOR X87.TXT",
    "PCSTATE RUN SPEEDTST.COM RC.TXT > OUT.TXT",
]


# The emulator's key numbers: a hand presses Ctrl, then Pause (Break) or C;
# the A key before Ctrl+C is left for the next program.
CTRL_BREAK = "341,284"
A_THEN_CTRL_C = "65/341,67"


# A run with break checking on or off, held at the poll or the count that
# follows the given number of sample lines until the key arrives; then a
# look at what the run left (the hold notes the keyboard buffer as the
# program ends: DOSBox-X's shell empties it before the next command) and a
# next command that asks DOS for a key, where any DOS acts on a break left
# pending. With the ring at its end, the keys typed wrap round the keyboard
# buffer's ring.
def held_run(setting, hold, sample_lines, ring_at_end=False):
    return [f"PCSTATE {setting}", "PCSTATE SAVE BEFORE.TXT",
            f"PCSTATE {hold} {sample_lines}"] + (["PCSTATE RINGEND"] if ring_at_end else []) + \
        exit_code_by_batch() + ["PCSTATE SAVE AFTER.TXT", "PCSTATE CONSOLE NEXT.TXT"]


class Case:
    def __init__(self, cputype, batch, check, fpu="true", dos="", press=None):
        self.cputype = cputype
        self.batch = ["@echo off", "SETTLE"] + batch + IDLE
        self.check = check  # check(files seen) -> problems
        self.fpu = fpu
        self.dos = dos  # the [dos] settings
        self.press = press  # the keys pressed once the PC has written HELD.TXT


def whole_run_without_coprocessor(seen):
    """The emulated PC answers no x87 instruction, and the run is whole."""
    problems = []
    if seen["X87.TXT"] != b"coprocessor none\r\n":
        problems.append(f"the emulated PC's coprocessor: {seen['X87.TXT']!r}")
    return problems + transcript.check(seen["OUT.TXT"] or b"")


def whole_run(seen):
    """The transcript of a whole run."""
    return transcript.check(seen["OUT.TXT"] or b"")


def runs_in_virtual_8086_mode(seen):
    """DOS in virtual-8086 mode at IOPL 3, and the program passes its start:
    no message, exit code 0."""
    problems = []
    if seen["MODE.TXT"] != b"virtual-8086 iopl 3\r\n":
        problems.append(f"the emulated PC's mode: {seen['MODE.TXT']!r}")
    if seen["OUT.TXT"] != b"":
        problems.append(f"output: {seen['OUT.TXT']!r}, not none")
    return problems


def break_left_nothing(checking, keystrokes_left="", from_ring_end=False):
    """A whole transcript and nothing more, the vectors and the break
    setting as before, no Ctrl+C or Ctrl+Break keystroke left in the BIOS
    buffer but the other keys (from the ring's last word on), and the next
    command run to its end."""
    def check(seen):
        if seen["HELD.TXT"] is None:
            return ["the run was never held for the key"]
        if seen["BEFORE.TXT"] is None or seen["AFTER.TXT"] is None:
            return ["the batch file did not get to save the state before and after the run"]
        before, after = Snapshot(seen["BEFORE.TXT"]), Snapshot(seen["AFTER.TXT"])
        problems = transcript.check(seen["OUT.TXT"] or b"")
        if before.fields["break"] != checking:
            problems.append(f"break checking was {before.fields['break']} before the run")
        if after.settings() != before.settings():
            problems.append(f"after the run {after.settings()}, before it {before.settings()}")
        if after.fields["left"] != "at exit" + keystrokes_left:
            problems.append(f"keystrokes left: {after.fields['left']!r}, "
                            f"not {'at exit' + keystrokes_left!r}")
        if from_ring_end:
            start, end, *_, head = after.fields["ring"].split()
            if int(head, 16) != int(end, 16) - 2:
                problems.append(f"the keys left begin at {head}, not at the last word of the "
                                f"ring from {start} to {end}")
        if seen["NEXT.TXT"] != b"console asked\r\n":
            problems.append(f"the next command did not run to its end: {seen['NEXT.TXT']!r}")
        return problems
    return check


BREAK_SETTINGS = (("on", "BREAK", "1"), ("off", "NOBREAK", "0"))

CASES = {
    "no_coprocessor_386": Case("386", NO_COPROCESSOR, whole_run_without_coprocessor,
                               fpu="false"),
    "processor_8086": Case("8086", exit_code_by_batch(), whole_run),
    "processor_80186": Case("80186", exit_code_by_batch(), whole_run),
    "processor_286": Case("286", exit_code_by_batch(), whole_run),
    "emm386_386": Case("386", UNDER_EMM386, runs_in_virtual_8086_mode, dos=EMM386),
    "emm386_486": Case("486", UNDER_EMM386, runs_in_virtual_8086_mode, dos=EMM386),
    # Ctrl+Break during a wait and during a count, with break checking on
    # and off; Ctrl+C during the last count, which leaves it unread.
    **{f"ctrl_break_in_{where}_break_{name}": Case(
        "386", held_run(setting, hold, 1), break_left_nothing(checking), press=CTRL_BREAK)
       for where, hold in (("wait", "HOLDWAIT"), ("count", "HOLDCOUNT"))
       for name, setting, checking in BREAK_SETTINGS},
    **{f"ctrl_c_in_last_count_break_{name}": Case(
        "386", held_run(setting, "HOLDCOUNT", 3), break_left_nothing(checking, " 1E61"),
        press=A_THEN_CTRL_C)
       for name, setting, checking in BREAK_SETTINGS},
    # The a at the ring's last word, the Ctrl+C at its first.
    "ctrl_c_in_last_count_ring_wraps": Case(
        "386", held_run("BREAK", "HOLDCOUNT", 3, ring_at_end=True),
        break_left_nothing("1", " 1E61", from_ring_end=True), press=A_THEN_CTRL_C),
}
SEEN = ("X87.TXT", "MODE.TXT", "OUT.TXT", "RC.TXT", "BEFORE.TXT", "AFTER.TXT", "NEXT.TXT",
        "HELD.TXT")
SENT = ("SPEEDTST.COM", "PCSTATE.COM", "RUN.BAT")  # read back: each must arrive whole


# DOSBox-X's own crash as a program ends (a call through a null function
# pointer in DOS_CloseFile, from DOS_Terminate): the run is made again, at
# most ATTEMPTS times in all. Nothing the program wrote or returned is
# looked at for it.
EMULATOR_CRASH = "DOSBox-X crashed: RuntimeError: null function or function signature mismatch, in "
CRASHED = 3  # dosbox_x_run.cjs's exit code when the emulator crashed
ATTEMPTS = 3


def run_emulator(command, timeout=150):
    """Runs command (dosbox_x_run.cjs); whether the batch file finished, and
    the crash line when the emulator crashed as it does on its own."""
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            text=True, timeout=timeout)
    lines = result.stderr.splitlines()
    crash = next((line for line in lines if line.startswith(EMULATOR_CRASH)), None)
    if result.returncode == CRASHED and crash is not None:
        return False, crash
    sys.stderr.write(result.stderr)
    return result.returncode == 0, None


def retrying_emulator_crashes(attempt, say=print):
    """attempt() -> (crash line or None, outcome), made again while the
    emulator crashes on its own, ATTEMPTS times at most; the last outcome,
    and the problems."""
    for number in range(1, ATTEMPTS + 1):
        crash, outcome = attempt()
        if crash is None:
            return outcome, []
        say(f"{crash} (the emulator's own fault): "
            + (f"run {number} of {ATTEMPTS}, running it again" if number < ATTEMPTS
               else f"run {number} of {ATTEMPTS}, no more"))
    return outcome, [f"the emulator crashed on its own in each of {ATTEMPTS} runs"]


def attempt_case(case, node, dist, speedtst, pcstate):
    """One run of case; (crash line or None, the files seen, finished)."""
    folder = Path(tempfile.mkdtemp(prefix="dosbox-x-"))
    try:
        drive = folder / "c"
        drive.mkdir()
        shutil.copy(speedtst, drive / "SPEEDTST.COM")
        shutil.copy(pcstate, drive / "PCSTATE.COM")
        (drive / "SETTLE.COM").write_bytes(SETTLE)
        (drive / "EMPTY.TXT").write_bytes(b"")
        (drive / "RUN.BAT").write_bytes(("\r\n".join(case.batch) + "\r\n").encode("ascii"))
        (folder / "dosbox-x.conf").write_text(
            CONFIG.format(cputype=case.cputype, fpu=case.fpu, dos=case.dos))
        sent = {name: (drive / name).read_bytes() for name in SENT}
        press = ["--press", "HELD.TXT", case.press] if case.press else []
        finished, crash = run_emulator([node, str(HERE / "dosbox_x_run.cjs"), dist,
                                        str(folder / "dosbox-x.conf"), str(drive), *press,
                                        *SEEN, *SENT])
        seen = {name: (drive / name).read_bytes() if (drive / name).exists() else None
                for name in SEEN + SENT}
    finally:
        shutil.rmtree(folder)
    return crash, (finished, sent, seen)


def run_case(case, node, dist, speedtst, pcstate):
    (finished, sent, seen), problems = retrying_emulator_crashes(
        lambda: attempt_case(case, node, dist, speedtst, pcstate))
    if problems:
        return problems
    problems = [] if finished else ["the batch file did not get to its end"]
    problems += [f"{name} arrived as {len(seen[name] or b'')} bytes, not the {len(data)} sent"
                 for name, data in sent.items() if seen[name] != data]
    if seen["RC.TXT"] != b"exit 0\r\n":
        problems.append(f"exit code: {seen['RC.TXT']!r}")
    return problems + case.check(seen)


def main():
    if len(sys.argv) == 2 and sys.argv[1] == "--list":
        print(";".join(CASES))
        return 0
    name, node, dist, speedtst, pcstate = sys.argv[1:6]
    if not (Path(dist) / "emulators.js").exists():
        print(f"{dist}/emulators.js is missing: npm ci --prefix web installs it")
        return 77
    problems = run_case(CASES[name], node, dist, speedtst, pcstate)
    for problem in problems:
        print(f"{name}: {problem}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
