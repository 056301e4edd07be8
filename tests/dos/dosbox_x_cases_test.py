#!/usr/bin/env python3
"""The DOSBox-X cases' own workings: a run is made again only when the
emulator crashed on its own, a bounded number of times and said, and a
fault of the program still fails its case; a screen read back is the
transcript it shows.

usage: dosbox_x_cases_test.py NODE EMULATORS_DIST SPEEDTST.COM PCSTATE.COM
"""

import io
import shutil
import sys
import tempfile
import unittest
from contextlib import redirect_stderr
from pathlib import Path

import dosbox_x_cases as cases

CRASH_LINE = cases.EMULATOR_CRASH + "DOS_CloseFile <- DOS_Terminate"


def emulator(exit_code, message):
    """A stand-in for dosbox_x_run.cjs that says message and ends with exit_code."""
    return ["sh", "-c", f'printf "%s\\n" "$0" >&2; exit {exit_code}', message]


class Classification(unittest.TestCase):
    def run_quietly(self, command):
        with redirect_stderr(io.StringIO()) as said:
            result = cases.run_emulator(command)
        return result, said.getvalue()

    def test_the_emulators_crash(self):
        self.assertEqual(self.run_quietly(emulator(cases.CRASHED, CRASH_LINE))[0],
                         (False, CRASH_LINE))

    def test_anything_else_is_the_runs_result(self):
        for name, exit_code, message, finished in (
                ("finished", 0, "", True),
                ("another failure", 1, "the batch file did not finish within 90 s", False),
                ("another of the emulator's traps", cases.CRASHED,
                 "DOSBox-X crashed: RuntimeError: memory access out of bounds, in Normal_Loop",
                 False),
                ("the crash's words without its exit code", 1, CRASH_LINE, False)):
            with self.subTest(name):
                result, said = self.run_quietly(emulator(exit_code, message))
                self.assertEqual(result, (finished, None))
                self.assertEqual(said.strip(), message)  # passed on as it came


class Retry(unittest.TestCase):
    def attempts(self, outcomes):
        said = []
        made = []

        def attempt():
            made.append(len(made))
            return outcomes[len(made) - 1]
        outcome, problems = cases.retrying_emulator_crashes(attempt, said.append)
        return outcome, problems, said, len(made)

    def test_a_run_after_crashes_counts(self):
        outcome, problems, said, made = self.attempts(
            [(CRASH_LINE, "first"), (CRASH_LINE, "second"), (None, "third")])
        self.assertEqual((outcome, problems, made), ("third", [], 3))
        self.assertEqual(len(said), 2)
        self.assertTrue(all(line.startswith(CRASH_LINE) and "running it again" in line
                            for line in said))

    def test_bounded(self):
        outcome, problems, said, made = self.attempts([(CRASH_LINE, n) for n in range(10)])
        self.assertEqual(made, cases.ATTEMPTS)
        self.assertEqual(len(said), cases.ATTEMPTS)
        self.assertEqual(problems, [f"the emulator crashed on its own in each of "
                                    f"{cases.ATTEMPTS} runs"])
        self.assertTrue(said[-1].endswith(f"run {cases.ATTEMPTS} of {cases.ATTEMPTS}, no more"),
                        said)

    def test_no_crash_no_second_run(self):
        self.assertEqual(self.attempts([(None, "failed"), (None, "passed")]),
                         ("failed", [], [], 1))


class ScreenTranscript(unittest.TestCase):
    def test_rows_as_lines(self):
        rows = [b" 558 ", b" 559", b"", b"More than 32", b"The Speed is About  5"]
        screen = bytearray(b" \x07" * 2000)
        for number, row in enumerate(rows):
            for column, character in enumerate(row):
                screen[160 * number + 2 * column] = character
        screen[160 * 1 + 2 * 79] = 0  # a cell of 00h shows as a blank
        self.assertEqual(cases.screen_transcript(bytes(screen)),
                         b" 558 \r\n 559 \r\n \r\nMore than 32\r\nThe Speed is About  5 \r\n")


class BrokenProgram(unittest.TestCase):
    """SPEEDTST.COM with its rating line changed fails a whole run's case."""

    def test_fails(self):
        node, dist, speedtst, pcstate = ARGUMENTS
        if not (Path(dist) / "emulators.js").exists():
            self.skipTest("the emulators package is not installed")
        program = Path(speedtst).read_bytes()
        self.assertIn(b"About", program)
        folder = Path(tempfile.mkdtemp(prefix="broken-"))
        try:
            broken = folder / "SPEEDTST.COM"
            broken.write_bytes(program.replace(b"About", b"Abort"))
            problems = cases.run_case(cases.CASES["no_coprocessor_386"], node, dist,
                                      str(broken), pcstate)
        finally:
            shutil.rmtree(folder)
        self.assertTrue(any("Abort" in problem for problem in problems), problems)


if __name__ == "__main__":
    ARGUMENTS = sys.argv[1:5]
    unittest.main(argv=sys.argv[:1])
