#!/usr/bin/env python3
"""Runs SPEEDTST.COM in DOSBox for one case of CASES and checks what it left.

usage: dosbox_cases.py CASE DOSBOX SPEEDTST.COM PCSTATE.COM SCRNTEXT.COM
       dosbox_cases.py --list

DOSBox starts headless in a folder of its own, with a private configuration
and home, and runs one batch file. PCSTATE.COM (built beside this file)
records the break setting, the vectors of interrupts 00h, 04h, 1Bh, 23h and 24h, the
BIOS cursor and the text buffer before and after the run, and can stand in
for the clock; SCRNTEXT.COM, the web page's reader of the screen, is run by
the cases of its own.
"""

import re
import shutil
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
import transcript  # noqa: E402  (shared by every PC's tests)

import headless_dosbox  # noqa: E402
import link_map  # noqa: E402

DOSBOX_TIMEOUT = 90  # seconds; a run lasts seven to eight

# Every byte value, so that 00h, 03h and 1Ah are keys like any other.
KEY_BYTES = bytes(range(256))


class Case:
    def __init__(self, run, check, machine="svga_s3", cycles="fixed 3000", dos=None, setup=(),
                 resident=None, files=None, around=(), core="normal"):
        self.run = run  # the command line that starts SPEEDTST
        self.check = check  # check(result), raises Failure
        self.machine = machine
        self.cycles = cycles
        self.dos = dos  # (major, minor) for DOSBox's "ver set"
        self.setup = setup  # PCSTATE commands before the first snapshot
        self.resident = resident  # the PCSTATE command that stays resident, after it
        self.files = files or {}
        self.around = around  # commands both right before and right after the run
        self.core = core


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


# --- What a run writes ---------------------------------------------------------


SAMPLE_LINE = re.compile(r" ([1-9][0-9]*) ")


def samples_in(lines):
    counts = []
    for line in lines:
        match = SAMPLE_LINE.fullmatch(line)
        expect(match, f"not a sample line: {line!r}")
        counts.append(int(match.group(1)))
    return counts


def check_whole_run(lines):
    """Four samples, their average and the rating, as a run writes them."""
    expect(len(lines) >= 6, f"a whole run has at least six lines, not {lines!r}")
    counts = samples_in(lines[:4])
    expect(lines[4:] == transcript.expected_report(counts),
           f"after the samples {counts}: {lines[4:]!r}, not {transcript.expected_report(counts)!r}")


def transcript_lines(data):
    """The lines of redirected output, each of which must end in CR LF."""
    expect(data.endswith(b"\r\n"), f"output does not end with CR LF: {data!r}")
    text = data.decode("ascii")
    lines = text[:-2].split("\r\n")
    expect(all("\r" not in line and "\n" not in line for line in lines),
           f"a line end other than CR LF in {data!r}")
    return lines


# --- What PCSTATE saw ------------------------------------------------------------


class Snapshot:
    def __init__(self, data):
        text = data.decode("latin-1")
        lines = text.split("\r\n")
        self.fields = {}
        at = 0
        while lines[at] != "screen":
            name, _, rest = lines[at].partition(" ")
            self.fields[name] = rest
            at += 1
        mode = ("mode " + self.fields["mode"]).split()
        mode = dict(zip(mode[::2], mode[1::2]))
        self.rows = int(mode["rows"])
        self.columns = int(mode["columns"])
        self.screen = lines[at + 1:at + 1 + self.rows]
        attributes = lines[at + 2 + self.rows:at + 2 + 2 * self.rows]
        self.attributes = {row[i:i + 2] for row in attributes for i in range(0, len(row), 2)}
        self.cursor = tuple(int(v) for v in self.fields["cursor"].split())
        self.keys = int(self.fields["keys"])
        watch = self.fields.get("watch", "").split()
        self.watch = {name: int(value) for name, value in zip(watch[::2], watch[1::2])}

    def settings(self):
        return {name: self.fields[name]
                for name in ("break", "int00", "int04", "int1B", "int23", "int24")}

    def screen_lines(self):
        """The screen's rows with their trailing blanks taken off."""
        return [row.rstrip(" ") for row in self.screen]


class Result:
    def __init__(self, folder):
        self.folder = folder
        self.before = Snapshot((folder / "BEFORE.TXT").read_bytes())
        self.after = Snapshot((folder / "AFTER.TXT").read_bytes())
        self.exit = (folder / "RC.TXT").read_text().strip()
        out = folder / "OUT.TXT"
        self.output = out.read_bytes() if out.exists() else None


# --- The batch file and DOSBox -----------------------------------------------------


SCREEN_SETUP = ("ROWS50", "PAGE1")  # before the screen is filled


def batch_for(case):
    lines = ["@echo off"]
    if case.dos:
        lines.append("ver set %d %d" % case.dos)
    # A break setting of 1 and a filled screen, so that a run that leaves
    # either changed is seen.
    screen_setup = [command for command in case.setup if command in SCREEN_SETUP]
    setup = screen_setup + ["BREAK", "FILL"]
    setup += [command for command in case.setup if command not in SCREEN_SETUP]
    lines += ["PCSTATE " + command for command in setup] + ["PCSTATE SAVE BEFORE.TXT"]
    if case.resident:
        lines.append("PCSTATE " + case.resident)
    lines += [command.format(when="B") for command in case.around]
    lines += [
        case.run,
        "if errorlevel 1 goto nonzero",
        "echo zero> RC.TXT",
        "goto saved",
        ":nonzero",
        "echo nonzero> RC.TXT",
        ":saved",
        *(command.format(when="A") for command in case.around),
        "PCSTATE SAVE AFTER.TXT",
        "exit",
    ]
    return lines


def run_case(case, dosbox, speedtst, pcstate, scrntext, folder):
    needed = link_map.paragraphs_needed(link_map.read(speedtst))
    case.run = case.run.format(enough=needed, short=needed - 1)
    drive = headless_dosbox.drive_in(folder)
    shutil.copy(speedtst, drive / "SPEEDTST.COM")
    shutil.copy(pcstate, drive / "PCSTATE.COM")
    shutil.copy(scrntext, drive / "SCRNTEXT.COM")
    for name, data in case.files.items():
        (drive / name).write_bytes(data)
    settings = headless_dosbox.config(case.cycles, machine=case.machine, core=case.core)
    with open(folder / "dosbox.log", "wb") as log:
        headless_dosbox.run(dosbox, folder, batch_for(case), settings, DOSBOX_TIMEOUT, log)
    for name in ("BEFORE.TXT", "AFTER.TXT", "RC.TXT"):
        expect((drive / name).exists(), f"the batch file did not get to write {name}")
    return Result(drive)


# --- Checks shared by the cases ----------------------------------------------------


def check_ended_well(result):
    """Exit code 0, and the break setting and the vectors as before."""
    expect(result.exit == "zero", f"exit code: {result.exit}")
    expect(result.before.fields["break"] == "1", "the break setting was not switched on first")
    expect(result.after.settings() == result.before.settings(),
           f"settings after the run {result.after.settings()}, "
           f"before {result.before.settings()}")


def check_watched(result, **counts):
    """The watch's counts, and DOS's break checking off at every call it saw."""
    watch = result.after.watch
    expected = dict(watch, checking=0, **counts)
    expect(watch == expected, f"the watch saw {watch}, not {expected}")


def check_screen_blank(snapshot):
    expect(all(row == "" for row in snapshot.screen_lines()),
           f"the screen is not blank: {snapshot.screen_lines()!r}")
    expect(snapshot.attributes == {"07"}, f"cell attributes {snapshot.attributes}")


def check_screen_holds(snapshot, lines):
    """lines from row 1, the rest of the screen blank, all in attribute 07h,
    the cursor at the start of the row after the last line."""
    width = snapshot.columns
    expected = [line.ljust(width) for line in lines]
    expected += [" " * width] * (snapshot.rows - len(lines))
    expect(snapshot.screen == expected, f"the screen: {snapshot.screen_lines()!r}")
    expect(snapshot.attributes == {"07"}, f"cell attributes {snapshot.attributes}")
    expect(snapshot.cursor == (len(lines), 0), f"the cursor stands at {snapshot.cursor}")


def check_screen_untouched(result):
    expect(result.after.screen == result.before.screen, "the screen has changed")
    expect(result.after.cursor == result.before.cursor, "the cursor has moved")


# --- The cases -------------------------------------------------------------------


def redirected_run(result):
    check_ended_well(result)
    check_whole_run(transcript_lines(result.output))
    check_screen_blank(result.after)  # cleared, though nothing went to it
    expect(result.after.cursor == (0, 0), f"the cursor stands at {result.after.cursor}")


def screen_run(result):
    check_ended_well(result)
    counts = samples_in(row.rstrip(" ") + " " for row in result.after.screen[:4])
    check_screen_holds(result.after,
                       [transcript.number_text(count) for count in counts] + transcript.expected_report(counts))
    expect(result.after.fields["mode"] == result.before.fields["mode"],
           f"the video mode was {result.before.fields['mode']}, is {result.after.fields['mode']}")


def screen_run_on_page_1(result):
    expect(result.before.fields["mode"].endswith(" page 1"),
           f"page 1 is not shown: {result.before.fields['mode']}")
    screen_run(result)


def keys_taken(result):
    """Seven keys waiting at the start, Ctrl+C and the Ctrl+Break entry among
    them: all taken during the first wait, none echoed, none stopping it."""
    expect(result.before.keys == 7, f"{result.before.keys} keys waiting at the start")
    expect(result.after.keys == 0, f"{result.after.keys} keys left waiting")
    screen_run(result)


def output_to_device(result):
    """Output to a device other than the console: bytes to it, the screen
    only cleared."""
    check_ended_well(result)
    check_screen_blank(result.after)
    expect(result.after.cursor == (0, 0), f"the cursor stands at {result.after.cursor}")
    check_watched(result, critical=0)
    expect(result.after.watch["writes"] >= 6 * 4, f"writes: {result.after.watch}")


def endless_input(result):
    """Every poll reads one byte and the input never ends."""
    redirected_run(result)
    check_watched(result, ends=0, largest=1)
    expect(result.after.watch["reads"] > 4, f"reads: {result.after.watch}")


def breaks_taken_out_of_keys_left(result):
    """a, Ctrl+C, the Ctrl+Break entry and b typed during the last count (put
    into the BIOS buffer as its sample line is written):
    a and b are left for the next program, in order; Ctrl+C and Ctrl+Break,
    which would stop it, are not."""
    redirected_run(result)
    left = result.after.fields.get("left")
    expect(left == "at exit 1E61 3062", f"keystrokes left as the run ended: {left!r}")


def input_ends_at_once(result):
    check_ended_well(result)
    expect(result.output == b"", f"output: {result.output!r}")
    check_screen_blank(result.after)
    check_watched(result, reads=1, ends=1, writes=0)


def input_runs_out(size):
    def check(result):
        check_ended_well(result)
        lines = transcript_lines(result.output) if result.output else []
        expect(len(lines) < 4, f"the run went on past its input: {lines!r}")
        samples_in(lines)
        check_watched(result, reads=size + 1, ends=1, largest=1)
    return check


def old_dos(expected_output):
    def check(result):
        check_ended_well(result)
        expect(result.output == expected_output, f"output: {result.output!r}")
        check_screen_untouched(result)
    return check


def output_fails(answer):
    """The first write meets the error, and so does "ERROR": two calls of
    interrupt 24h, no retry, nothing written, the screen cleared."""
    def check(result):
        check_ended_well(result)
        expect(result.output == b"", f"output: {result.output!r}")
        check_watched(result, writes=2, critical=2, answer=answer)
        check_screen_blank(result.after)
    return check


def input_fails(result):
    check_ended_well(result)
    check_screen_holds(result.after, ["ERROR"])
    check_watched(result, reads=1, critical=1, answer=3)


def input_fails_with_output_to_file(answer):
    """The first read meets the error: one call of interrupt 24h, answered
    as given, and the failure line and the bell after the cleared screen,
    even where "ignore" lets DOS report the byte read."""
    def check(result):
        check_ended_well(result)
        expect(result.output == b"ERROR\r\n\x07", f"output: {result.output!r}")
        check_screen_blank(result.after)
        check_watched(result, reads=1, critical=1, answer=answer)
    return check


def input_refused(result):
    """A read that DOS refuses at once: the failure line and the bell after
    the cleared screen, no sample."""
    check_ended_well(result)
    expect(result.output == b"ERROR\r\n\x07", f"output: {result.output!r}")
    check_screen_blank(result.after)


def fault_after_first_sample(result):
    """The sample line stays, "ERROR" and the bell follow, nothing else."""
    check_ended_well(result)
    lines = transcript_lines(result.output.removesuffix(b"\x07"))
    expect(result.output.endswith(b"\r\n\x07") and lines[1:] == ["ERROR"],
           f"output: {result.output!r}")
    samples_in(lines[:1])
    check_watched(result, critical=0)


MEM = "mem > MEM{when}.TXT"  # walks every memory block DOS keeps


def short_of_memory(result):
    """The failure line and the bell, nothing else; DOS goes on working, as
    the later commands of the batch show."""
    check_ended_well(result)
    expect(result.output == b"ERROR\r\n\x07", f"output: {result.output!r}")
    check_screen_untouched(result)
    before = (result.folder / "MEMB.TXT").read_bytes()
    after = result.folder / "MEMA.TXT"
    expect(b"free conventional memory" in before, f"mem before the run: {before!r}")
    expect(after.exists() and after.read_bytes() == before,
           f"DOS's memory before the run: {before!r}, after it: "
           f"{after.read_bytes() if after.exists() else None!r}")


def capped_counts(result):
    """Counts of 2^24 + 5, 7, 2 and 0: the first stops at 2^24; the second
    is of a second that reads 24:00:00 from 23:59:59.50 on; the sum of
    Singles, 16777216 + 7 rounded to 16777224, + 2, over 4 is 4194306.5,
    written 4194307 (4194306 with a ceiling one lower)."""
    check_ended_well(result)
    expect(transcript_lines(result.output) == [" 1.677722E+07 ", " 7 ", " 2 ", " 0 ", " 4194307 ",
                                                "More than 32", "The Speed is About  100 "],
           f"output: {result.output!r}")


def screen_text_read(result):
    """The screen that PCSTATE MARKS wrote, row by row: a 00h cell a blank
    within the row and trimmed at its end, the bottom row read whole."""
    check_ended_well(result)
    screen = result.before
    rows = ["a b"] + [""] * (screen.rows - 2) + ["bottom".ljust(screen.columns - 1) + "z"]
    expected = "".join(row + "\r\n" for row in rows).encode("ascii")
    expect(result.output == expected, f"output: {result.output!r}, not {expected!r}")


def screen_text_read_25_rows(result):
    expect(result.before.rows == 25, f"the screen has {result.before.rows} rows, not 25")
    screen_text_read(result)


REQUIRES = b"\r\nRequires DOS 2.10 or later\r\n"
SHORT_INPUT = 4500  # bytes: more than a first wait takes (one second of polls), fewer than a run

CASES = {
    # Output redirected to a file: the transcript, exact to the byte. At the
    # lower speeds the rating is not 100, so "More than 32" is left out;
    # at 400 cycles the keys come from a file of every byte value.
    "redirected_3000_cycles": Case("SPEEDTST > OUT.TXT", redirected_run),
    "redirected_400_cycles_keys_from_file": Case(
        "SPEEDTST < KEYS.TXT > OUT.TXT", endless_input, cycles="fixed 400",
        resident="WATCH", files={"KEYS.TXT": KEY_BYTES * 256}),
    # DOSBox's NUL reads as endless zero bytes, unlike DOS's: the run goes on.
    "input_from_nul": Case("SPEEDTST < NUL > OUT.TXT", endless_input, cycles="fixed 1000",
                           resident="WATCH"),
    # The screen, through the BIOS and the text buffer, on four PCs (the CGA
    # showing its second page); keys waiting, taken through the enhanced and
    # through the older keyboard functions.
    "screen_vga_keys_waiting": Case("SPEEDTST", keys_taken, setup=["KEYS"]),
    "screen_vga_50_rows": Case("SPEEDTST", screen_run, setup=["ROWS50"]),
    "screen_cga_page_1": Case("SPEEDTST", screen_run_on_page_1, machine="cga",
                              setup=["PAGE1"]),
    "screen_monochrome_keys_waiting": Case("SPEEDTST", keys_taken, machine="hercules",
                                           setup=["KEYS", "BASICKBD"]),
    # CON as standard output is the screen; NUL is a device like a file.
    "output_to_con": Case("SPEEDTST > CON", screen_run),
    "output_to_nul": Case("SPEEDTST > NUL", output_to_device, resident="WATCH"),
    # SCRNTEXT.COM on the VGA's 25 and 50 rows, the monochrome text buffer
    # at B000h and a CGA's at B800h. DOSBox's BIOS keeps a count of rows at
    # 0040:0084 on every machine, the CGA and Hercules too; a BIOS that keeps
    # none (an IBM CGA's or MDA's) leaves 0 there, and the screen has 25.
    "screen_text_vga": Case("SCRNTEXT > OUT.TXT", screen_text_read, setup=["MARKS"]),
    "screen_text_vga_50_rows": Case("SCRNTEXT > OUT.TXT", screen_text_read,
                                    setup=["ROWS50", "MARKS"]),
    "screen_text_monochrome": Case("SCRNTEXT > OUT.TXT", screen_text_read, machine="hercules",
                                   setup=["MARKS"]),
    "screen_text_cga": Case("SCRNTEXT > OUT.TXT", screen_text_read, machine="cga",
                            setup=["MARKS"]),
    "screen_text_no_count_of_rows": Case("SCRNTEXT > OUT.TXT", screen_text_read_25_rows, machine="cga",
                                         setup=["NOROWS", "MARKS"]),
    # Keys typed while the last second is counted stay for the next program.
    "keys_typed_in_last_count": Case("SPEEDTST > OUT.TXT", breaks_taken_out_of_keys_left,
                                     resident="TYPE 4"),
    # Redirected input: one byte per key poll, the end of it ends the run.
    "input_empty_file": Case("SPEEDTST < EMPTY.TXT > OUT.TXT", input_ends_at_once,
                             resident="WATCH", files={"EMPTY.TXT": b""}),
    "input_runs_out": Case("SPEEDTST < KEYS.TXT > OUT.TXT", input_runs_out(SHORT_INPUT),
                           resident="WATCH",
                           files={"KEYS.TXT": (KEY_BYTES * 64)[:SHORT_INPUT]}),
    # Memory: one paragraph short of what the program needs, and just enough.
    "memory_one_paragraph_short": Case("PCSTATE RUNWITH {short} SPEEDTST.COM > OUT.TXT",
                                       short_of_memory, around=[MEM]),
    "memory_just_enough": Case("PCSTATE RUNWITH {enough} SPEEDTST.COM > OUT.TXT",
                               redirected_run),
    # The ceiling of a count, on a scripted clock; as fast as DOSBox goes.
    "counts_stop_at_2_to_the_24th": Case("SPEEDTST > OUT.TXT", capped_counts, cycles="max",
                                         core="dynamic", resident="CLOCK"),
    # Too old a DOS, and the oldest one that runs it.
    "dos_2_00": Case("SPEEDTST > OUT.TXT", old_dos(REQUIRES), dos=(2, 0)),
    "dos_1_00": Case("SPEEDTST > OUT.TXT", old_dos(b""), dos=(1, 0)),
    "dos_2_10": Case("SPEEDTST > OUT.TXT", redirected_run, dos=(2, 10)),
    # Device errors, sent to interrupt 24h the way DOS sends them: answered
    # "fail" from DOS 3.10 on (DOSBox's own DOS is 5.00), "ignore" before.
    "output_device_error": Case("SPEEDTST > OUT.TXT", output_fails(3), resident="FAILOUT"),
    "output_device_error_dos_3_00": Case("SPEEDTST > OUT.TXT", output_fails(0), dos=(3, 0),
                                         resident="FAILOUT"),
    "output_device_error_dos_3_10": Case("SPEEDTST > OUT.TXT", output_fails(3), dos=(3, 10),
                                         resident="FAILOUT"),
    "output_device_error_fail_not_allowed": Case("SPEEDTST > OUT.TXT", output_fails(0),
                                                 resident="NOFAILOUT"),
    "input_device_error": Case("SPEEDTST < KEYS.TXT", input_fails, resident="FAILIN",
                               files={"KEYS.TXT": KEY_BYTES}),
    "input_device_error_dos_3_00": Case("SPEEDTST < KEYS.TXT > OUT.TXT",
                                        input_fails_with_output_to_file(0), dos=(3, 0),
                                        resident="FAILIN", files={"KEYS.TXT": KEY_BYTES}),
    # A read that DOS refuses at once, without interrupt 24h: a closed handle 0.
    "input_closed": Case("PCSTATE NOINPUT SPEEDTST.COM > OUT.TXT", input_refused),
    # Processor faults: a divide error and an overflow interrupt.
    "divide_error": Case("SPEEDTST > OUT.TXT", fault_after_first_sample, resident="DIVIDE"),
    "overflow_interrupt": Case("SPEEDTST > OUT.TXT", fault_after_first_sample,
                               resident="OVERFLOW"),
}


def main():
    if len(sys.argv) == 2 and sys.argv[1] == "--list":
        print(";".join(CASES))
        return 0
    name, dosbox, speedtst, pcstate, scrntext = sys.argv[1:6]
    folder = Path(tempfile.mkdtemp(prefix=f"dosbox-{name}-"))
    try:
        CASES[name].check(run_case(CASES[name], dosbox, speedtst, pcstate, scrntext, folder))
    except Failure as failure:
        print(f"{name}: {failure}\n(DOSBox's folder is kept: {folder})")
        return 1
    shutil.rmtree(folder)
    return 0


if __name__ == "__main__":
    sys.exit(main())
