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
cycles={cycles}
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

# SETTLE.COM, 8086 code: 18 clock ticks, about a second of emulated time at
# any speed, then int 20h. A program that writes a file and ends in this
# DOSBox-X's first moments now and then crashes it ("null function or
# function signature mismatch" in DOS_CloseFile, from DOS_Terminate): 5 runs
# of 60 on an 8086, none of 60 after such a wait. A crash later on is run
# again (EMULATOR_CRASH).
SETTLE = bytes.fromhex(
    "b84000"    # mov ax, 40h
    "8ec0"      # mov es, ax
    "268b1e6c00"  # mov bx, es:[6Ch]     the BIOS's tick count
    "26a16c00"  # 1: mov ax, es:[6Ch]
    "29d8"      # sub ax, bx
    "3d1200"    # cmp ax, 18
    "72f5"      # jb 1b
    "cd20")     # int 20h

# CPUCLASS.COM, 8086 code: the processor's class as the exit code. FLAGS
# bits 12-15 stay set on the 8086 and 80186, and bits 12-14 stay clear on a
# 286 in real mode; the 8086 shifts by all of CL's 33, the 80186 by 33 mod 32.
CPU_CLASS = bytes.fromhex(
    "9c58"      # pushf; pop ax
    "25ff0f"    # and ax, 0FFFh
    "509d9c58"  # push ax; popf; pushf; pop ax
    "2500f0"    # and ax, 0F000h
    "3d00f0"    # cmp ax, 0F000h
    "7412"      # je 1f
    "b80070"    # mov ax, 7000h
    "509d9c58"  # push ax; popf; pushf; pop ax
    "b202"      # mov dl, 2             a 286
    "250070"    # and ax, 7000h
    "7410"      # jz 2f
    "b203"      # mov dl, 3             a 386 or later
    "eb0c"      # jmp 2f
    "b0ff"      # 1: mov al, 0FFh
    "b121"      # mov cl, 33
    "d2e0"      # shl al, cl
    "b200"      # mov dl, 0             an 8086
    "7402"      # jz 2f
    "b201"      # mov dl, 1             an 80186
    "88d0"      # 2: mov al, dl
    "b44c"      # mov ah, 4Ch
    "cd21")     # int 21h
CLASSES = ("8086", "80186", "286", "386 or later")

# X87.COM, 8086 code: exit code 1 when the BIOS's equipment word (interrupt
# 11h) reports a coprocessor. An x87 instruction would tell too, but
# without a coprocessor it may trap.
X87 = bytes.fromhex(
    "cd11"      # int 11h
    "2402"      # and al, 2
    "d0e8"      # shr al, 1
    "b44c"      # mov ah, 4Ch
    "cd21")     # int 21h

# SCRNDUMP.COM, 8086 code: the 80x25 text screen at B800h, characters and
# attributes, into SCREEN.BIN; the transcript of a run on the screen, where
# redirected output would crash this DOSBox-X at an XT's speed.
SCREEN_DUMP = bytes.fromhex(
    "b43c"      # mov ah, 3Ch
    "31c9"      # xor cx, cx
    "ba2301"    # mov dx, SCREEN.BIN
    "cd21"      # int 21h
    "7216"      # jc 1f
    "89c3"      # mov bx, ax
    "1e"        # push ds
    "b800b8"    # mov ax, 0B800h
    "8ed8"      # mov ds, ax
    "31d2"      # xor dx, dx
    "b9a00f"    # mov cx, 4000
    "b440"      # mov ah, 40h
    "cd21"      # int 21h
    "1f"        # pop ds
    "b43e"      # mov ah, 3Eh
    "cd21"      # int 21h
    "cd20"      # 1: int 20h
) + b"SCREEN.BIN\0"
HELPERS = {"SETTLE.COM": SETTLE, "CPUCLASS.COM": CPU_CLASS, "X87.COM": X87,
           "SCRNDUMP.COM": SCREEN_DUMP}

# The expanded-memory manager that most 386 and 486 PCs load: DOS runs in
# virtual-8086 mode, at IOPL 3. DOS kept out of the HMA: this DOSBox-X
# crashes on long loops of INT 21h calls while DOS sits there, inside its
# own XMS call from its INT 21h handler (a 15-byte loop does it too).
EMM386 = "xms=true\nems=emm386\nemm386 startup active=true\nhma=false"


def exit_code_by_batch(run="SPEEDTST > OUT.TXT"):
    """The batch file itself reads the exit code: PCSTATE is 386 code."""
    return [
        run,
        "if errorlevel 1 goto nonzero",
        "echo exit 0> RC.TXT",
        "goto next",
        ":nonzero",
        "echo exit not 0> RC.TXT",
        ":next",
    ]


# The processor's class and the coprocessor, as the emulated PC answers.
PROCESSOR = ["CPUCLASS"] + [
    line for number, name in reversed(list(enumerate(CLASSES)))
    for line in (f"if errorlevel {number} echo {name}> CPU.TXT",
                 f"if errorlevel {number} goto x87")] + [
    ":x87",
    "X87",
    "if errorlevel 1 goto present",
    "echo coprocessor none> X87.TXT",
    "goto asked",
    ":present",
    "echo coprocessor present> X87.TXT",
    ":asked",
]

# At an XT's speed the run writes to the screen, and the screen is read after.
ON_SCREEN = PROCESSOR + exit_code_by_batch("SPEEDTST") + ["SCRNDUMP"]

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
    def __init__(self, cputype, batch, check, fpu="true", dos="", press=None, cycles="fixed 3000"):
        self.cputype = cputype
        self.batch = batch
        self.check = check  # check(files seen) -> problems
        self.fpu = fpu
        self.dos = dos  # the [dos] settings
        self.press = press  # the keys pressed once the PC has written HELD.TXT
        self.cycles = cycles


def processor(cpu_class, coprocessor):
    """The emulated PC's processor and coprocessor, as the case asks."""
    def check(seen):
        problems = []
        if seen["CPU.TXT"] != f"{cpu_class}\r\n".encode():
            problems.append(f"the emulated processor: {seen['CPU.TXT']!r}, not {cpu_class}")
        x87 = f"coprocessor {'present' if coprocessor else 'none'}\r\n".encode()
        if seen["X87.TXT"] != x87:
            problems.append(f"the emulated PC's coprocessor: {seen['X87.TXT']!r}, not {x87!r}")
        return problems
    return check


def whole_run_on(cpu_class, coprocessor=True, mode=None):
    """On that processor (in that mode), the whole transcript, exit code 0."""
    def check(seen):
        problems = processor(cpu_class, coprocessor)(seen)
        if mode is not None and seen["MODE.TXT"] != f"{mode}\r\n".encode():
            problems.append(f"the emulated PC's mode: {seen['MODE.TXT']!r}, not {mode}")
        return problems + transcript.check(seen["OUT.TXT"] or b"")
    return check


def screen_transcript(screen):
    """The rows of an 80x25 dump, characters and attributes, down to the
    last that holds anything, as CR LF lines. A screen shows no trailing
    blank: each row gets back the one that ends every line but "More than
    32"."""
    rows = [bytes(screen[at:at + 160:2]).rstrip(b" \0") for at in range(0, 4000, 160)]
    while rows and not rows[-1]:
        rows.pop()
    return b"".join(row + (b"" if row == b"More than 32" else b" ") + b"\r\n" for row in rows)


def whole_run_on_screen(cpu_class):
    """On that processor, the whole transcript on the screen, exit code 0."""
    def check(seen):
        problems = processor(cpu_class, True)(seen)
        if seen["SCREEN.BIN"] is None or len(seen["SCREEN.BIN"]) != 4000:
            return problems + [f"the screen was not read: {seen['SCREEN.BIN']!r}"]
        return problems + transcript.check(screen_transcript(seen["SCREEN.BIN"]))
    return check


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

# Whole runs on each processor, with and without a coprocessor, and under
# an expanded-memory manager.
CASES = {
    **{f"processor_{cputype}": Case(cputype, PROCESSOR + exit_code_by_batch(),
                                    whole_run_on(cpu_class))
       for cputype, cpu_class in (("8086", "8086"), ("80186", "80186"), ("286", "286"),
                                  ("386", "386 or later"), ("486", "386 or later"))},
    **{f"no_coprocessor_{cputype}": Case(cputype, PROCESSOR + exit_code_by_batch(),
                                         whole_run_on(cpu_class, coprocessor=False), fpu="false")
       for cputype, cpu_class in (("8086", "8086"), ("386", "386 or later"))},
    **{f"emm386_{cputype}": Case(
        cputype, PROCESSOR + ["PCSTATE CPUMODE MODE.TXT"] + exit_code_by_batch(),
        whole_run_on("386 or later", mode="virtual-8086 iopl 3"), dos=EMM386)
       for cputype in ("386", "486")},
    # At the IBM PC/XT's speed.
    "xt_speed_8086": Case("8086", ON_SCREEN, whole_run_on_screen("8086"), cycles="fixed 240"),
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
SEEN = ("CPU.TXT", "X87.TXT", "SCREEN.BIN", "MODE.TXT", "OUT.TXT", "RC.TXT", "BEFORE.TXT",
        "AFTER.TXT", "NEXT.TXT", "HELD.TXT")


# DOSBox-X's own crash as a program ends (a call through a null function
# pointer in DOS_CloseFile, from DOS_Terminate): the run is made again, at
# most ATTEMPTS times in all. Nothing the program wrote or returned is
# looked at for it. Under load about one run in five of a case that runs
# several programs crashes so: five runs leave a case about 1 in 3000.
EMULATOR_CRASH = "DOSBox-X crashed: RuntimeError: null function or function signature mismatch, in "
CRASHED = 3  # dosbox_x_run.cjs's exit code when the emulator crashed
ATTEMPTS = 5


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


def run_batch(node, dist, files, batch, settings, seen_names, press=None, limit=90):
    """Runs the lines of batch as RUN.BAT, after SETTLE and before IDLE, on
    a drive C: holding files (name: bytes), in DOSBox-X with settings
    (CONFIG's fields), made again while the emulator crashes on its own;
    the problems of the run, and the files named in seen_names as the PC
    left them (None for one it never wrote)."""
    lines = ["@echo off", "SETTLE"] + batch + IDLE
    sent = dict(files, **{"RUN.BAT": ("\r\n".join(lines) + "\r\n").encode("ascii")})

    def attempt():
        folder = Path(tempfile.mkdtemp(prefix="dosbox-x-"))
        try:
            drive = folder / "c"
            drive.mkdir()
            for name, data in dict(HELPERS, **sent).items():
                (drive / name).write_bytes(data)
            (folder / "dosbox-x.conf").write_text(CONFIG.format(**settings))
            keys = ["--press", "HELD.TXT", press] if press else []
            finished, crash = run_emulator(
                [node, str(HERE / "dosbox_x_run.cjs"), dist, str(folder / "dosbox-x.conf"),
                 str(drive), "--limit", str(limit), *keys, *seen_names, *sent],
                timeout=limit + 60)
            seen = {name: (drive / name).read_bytes() if (drive / name).exists() else None
                    for name in list(seen_names) + list(sent)}
        finally:
            shutil.rmtree(folder)
        return crash, (finished, seen)

    (finished, seen), problems = retrying_emulator_crashes(attempt)
    if problems:
        return problems, None
    problems = [] if finished else ["the batch file did not get to its end"]
    problems += [f"{name} arrived as {len(seen[name] or b'')} bytes, not the {len(data)} sent"
                 for name, data in sent.items() if seen[name] != data]  # read back whole
    return problems, seen


def run_case(case, node, dist, speedtst, pcstate):
    files = {"SPEEDTST.COM": Path(speedtst).read_bytes(), "PCSTATE.COM": Path(pcstate).read_bytes()}
    settings = {"cputype": case.cputype, "fpu": case.fpu, "dos": case.dos, "cycles": case.cycles}
    problems, seen = run_batch(node, dist, files, case.batch, settings, SEEN, case.press)
    if seen is None:
        return problems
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
