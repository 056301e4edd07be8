"""speedtst.exe on a console: Wine makes the terminal of a tmux pane the
console. Keys are typed while the run waits; the screen is read at the end.
Usage: console_runs.py keys|scroll|input_redirected|output_redirected|suspend_key|quit_key
                       speedtst.exe"""

import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from wine_runs import RUN_TIMEOUT, WINE, Checks, is_sample, number_text, transcript_lines, \
    rating_of, whole_run_problems, wine_environment

case, program = sys.argv[1], os.path.abspath(sys.argv[2])
TMUX = os.environ.get("TMUX_PROGRAM", "tmux")
checks = Checks()
work = tempfile.mkdtemp()
socket = os.path.join(work, "tmux")


def path(name):
    return os.path.join(work, name)


def tmux(*args):
    return subprocess.run([TMUX, "-S", socket, "-f", "/dev/null", *args], capture_output=True,
                          text=True, env=wine_environment())


def screen_rows():
    return tmux("capture-pane", "-p", "-N").stdout.split("\n")[:-1]


def start(columns, rows, redirections):
    """The pane: a screen full of old lines, then the run, then its exit code
    and the terminal settings afterwards."""
    script = f"""
        stty -g > {path('before')}
        for i in $(seq 1 40); do echo "old line $i"; done
        printf '\\033[H' # Wine's console takes the terminal's cursor to start at the top left
        {shlex.quote(WINE)} {shlex.quote(program)} {redirections}
        echo $? > {path('exit')}.new
        stty -g > {path('after')}
        mv {path('exit')}.new {path('exit')}
        exec sleep {RUN_TIMEOUT}
    """
    with open(path("pane.sh"), "w") as file:
        file.write(script)
    tmux("new-session", "-d", "-x", str(columns), "-y", str(rows), "bash", path("pane.sh"))


def wait_until(ready, name):
    deadline = time.monotonic() + RUN_TIMEOUT
    while not ready():
        if time.monotonic() > deadline:
            checks.check(False, name, "timed out; the screen: " + repr(screen_rows()))
            return False
        time.sleep(0.05)
    return True


def sample_on_row(row):
    """A sample shows on the row."""
    def ready():
        rows = screen_rows()
        return len(rows) > row and is_sample(rows[row])
    return ready


def lines_in_output(count):
    def ready():
        if not os.path.exists(path("output")):
            return False
        with open(path("output"), "rb") as file:
            return file.read().count(b"\r\n") >= count
    return ready


def type_keys(*keys):
    for key in keys:  # one at a time, so that Esc is not read as Alt
        tmux("send-keys", key)
        time.sleep(0.05)


def finish_run():
    """The exit code and the terminal settings, once the run has ended."""
    if not wait_until(lambda: os.path.exists(path("exit")), "the run ends"):
        return None
    with open(path("exit")) as file:
        checks.equal("0", file.read().strip(), "exit code")
    with open(path("before")) as before, open(path("after")) as after:
        checks.equal(before.read(), after.read(), "the terminal settings afterwards (stty -g)")
    return [row.rstrip() for row in screen_rows()]


def check_whole_run(rows, rows_on_screen):
    """Every line from row 1 on; below them nothing, the bottom row blank."""
    checks.equal(rows_on_screen, len(rows), "the screen's rows")
    written = rows[:next((i for i, row in enumerate(rows) if not row), len(rows))]
    lines = [row if row.startswith("More") else row + " " for row in written]
    problems = whole_run_problems(lines)
    checks.check(not problems, "the lines of the run from row 1",
                 "; ".join(problems) + "; the rows: " + repr(rows))
    checks.equal([""] * (len(rows) - len(written)), rows[len(written):],
                 "below the lines: blank rows, nothing echoed")


KEYS = ["a", "b", "Enter", "Escape", "Up", "F1", "C-c", "z"]


def keys():
    start(80, 25, "")
    if wait_until(sample_on_row(0), "the first sample"):
        type_keys(*KEYS)
    if wait_until(sample_on_row(1), "the second sample"):
        type_keys("C-c", "C-c", "x")
    rows = finish_run()
    if rows is not None:
        check_whole_run(rows, 25)


def scroll():
    """Seven lines on a six-row screen: the text area of five rows scrolls and
    the bottom row stays out of it."""
    start(40, 6, "")
    rows = finish_run()
    if rows is None:
        return
    checks.equal(["", ""], rows[4:], "the last row of the text area and the bottom row: blank")
    shown = rows[:4]
    if shown[2] == "More than 32":
        samples, average, tail = shown[:1], shown[1], shown[2:]
    else:
        samples, average, tail = shown[:2], shown[2], shown[3:]
    checks.check(all(is_sample(row) for row in samples),
                 "samples above the average", repr(shown))
    rating = rating_of(float(average)) if re.fullmatch(r" [\d.E+]+", average) else None
    expected = (["More than 32"] if rating == 100 else []) + [
        ("The Speed is About " + number_text(rating or 0)).rstrip()]
    checks.equal(expected, tail, "the rating lines of the average, at the bottom of the text area")


def interrupt_from_terminal():
    """What the terminal does for Ctrl+C, SIGINT to its foreground process
    group, without its echo of ^C: that lands wherever Wine's console left the
    terminal's cursor, and Wine's console, not knowing of it, then draws over
    and around it (a digit of a sample blanked, seen under load)."""
    pane = tmux("display-message", "-p", "#{pane_pid}").stdout.strip()
    group = int(subprocess.run(["ps", "-o", "tpgid=", "-p", pane], capture_output=True,
                               text=True).stdout)
    processes = subprocess.run(["ps", "-e", "-o", "pgid=,comm="], capture_output=True,
                               text=True).stdout.split("\n")
    members = [line.split(None, 1)[1] for line in processes
               if line.split() and int(line.split()[0]) == group]
    checks.check(os.path.basename(program) in members,
                 "the terminal's foreground process group holds the run", repr(members))
    os.killpg(group, signal.SIGINT)


def input_redirected():
    """Standard input from a file: the console is the screen alone. Under Wine
    the terminal is then not the console's keyboard; it turns Ctrl+C into an
    interrupt, which the run must outlast."""
    start(80, 25, "< /dev/zero")
    if wait_until(sample_on_row(0), "the first sample"):
        interrupt_from_terminal()
    if wait_until(sample_on_row(1), "the second sample"):
        interrupt_from_terminal()
    rows = finish_run()
    if rows is not None:
        check_whole_run(rows, 25)


def output_redirected():
    """Standard output to a file: the bytes of the run go there, and the
    console is still the screen, cleared at the start."""
    start(80, 25, f"> {path('output')}")
    if wait_until(lines_in_output(1), "the first sample"):
        type_keys(*KEYS)
    if wait_until(lines_in_output(2), "the second sample"):
        type_keys("C-c", "x")
    rows = finish_run()
    if rows is None:
        return
    checks.equal([""] * 25, rows, "the screen: cleared, nothing echoed")
    with open(path("output"), "rb") as file:
        output = file.read()
    problems = whole_run_problems(transcript_lines(output) or [])
    checks.check(not problems, "the output: four samples, their average and its rating",
                 "; ".join(problems) + " " + repr(output))


def terminal_signal_keys():
    """The pane's terminal settings while the run has the keyboard."""
    tty = tmux("display-message", "-p", "#{pane_tty}").stdout.strip()
    settings = subprocess.run(["stty", "-F", tty, "-a"], capture_output=True, text=True).stdout
    checks.check(re.search(r"(^|\s)isig(\s|$)", settings) and "quit = ^\\;" in settings
                 and "susp = ^Z;" in settings,
                 "Wine's console leaves the terminal's signal keys on (isig, quit ^\\, susp ^Z)",
                 settings)


def type_command(line):
    tmux("send-keys", "-l", line)
    tmux("send-keys", "Enter")


def suspend_key():
    """Wine's own terminal handling, which the program cannot change: Ctrl+Z
    reaches the terminal, not the console, so it stops the job in the user's
    interactive shell; fg lets the run go on to its end."""
    # An interactive bash writes its history at its end: into the case's folder.
    tmux("new-session", "-d", "-x", "80", "-y", "25", "env", f"HISTFILE={path('bash_history')}",
         "bash", "--norc", "--noprofile", "-i")
    type_command(f"stty -g > {path('before')}; clear; {shlex.quote(WINE)} {shlex.quote(program)}; "
                 f"echo $? > {path('stopped')}")
    if not wait_until(sample_on_row(0), "the first sample"):
        return
    terminal_signal_keys()
    type_keys("C-z")
    if not wait_until(lambda: os.path.exists(path("stopped")), "the job stops"):
        return
    with open(path("stopped")) as file:
        checks.equal(str(128 + signal.SIGTSTP), file.read().strip(),
                     "the shell's status of the job: stopped by SIGTSTP")
    type_command(f"fg; echo $? > {path('exit')}.new; stty -g > {path('after')}; "
                 f"mv {path('exit')}.new {path('exit')}")
    rows = finish_run()
    if rows is not None:
        checks.check(any(row.startswith("The Speed is About") for row in rows),
                     "after fg the run goes on to its rating line", repr(rows))


def quit_key():
    """Wine's own terminal handling, which the program cannot change: Ctrl+\\
    reaches the terminal, not the console, as SIGQUIT, on which Wine ends the
    process's thread: the run ends before its rating, exit code 0."""
    start(80, 25, "")
    if not wait_until(sample_on_row(0), "the first sample"):
        return
    terminal_signal_keys()
    type_keys("C-\\")
    rows = finish_run()
    if rows is None:
        return
    written = [row for row in rows if row]
    checks.check(written and len(written) < 6 and all(is_sample(row)
                                                     for row in written),
                 "the run ended after its samples so far, with no rating", repr(rows))


try:
    {"keys": keys, "scroll": scroll, "input_redirected": input_redirected,
     "output_redirected": output_redirected, "suspend_key": suspend_key,
     "quit_key": quit_key}[case]()
finally:
    tmux("kill-server")
    shutil.rmtree(work, ignore_errors=True)
checks.finish()
