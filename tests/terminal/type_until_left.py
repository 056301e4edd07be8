#!/usr/bin/env python3
"""Once the pane shows the run's SAMPLES samples (3: its third), presses a
key in it again and again until one is left unread on its terminal: the
run reads every key pressed in a wait at once, so the first one left came
in the count after (after the third, the last). Fails when that count has
passed first. One process, with one tmux call a look, so that it keeps up
on a loaded machine.

Usage: type_until_left.py TMUX_SOCKET TTY KEY PID [SAMPLES]
"""
import fcntl
import os
import re
import struct
import subprocess
import sys
import termios
import time

socket, tty, key, pid = sys.argv[1:5]
samples = int(sys.argv[5]) if len(sys.argv) > 5 else 3
terminal = os.open(tty, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)


def tmux(*arguments):
    return subprocess.run(["tmux", "-S", socket, *arguments], check=True, capture_output=True,
                          text=True).stdout


def samples_shown():
    return len(re.findall(r"^ [1-9]", tmux("capture-pane", "-p", "-t", "run"), re.MULTILINE))


deadline = time.monotonic() + 60
while (shown := samples_shown()) < samples:
    if time.monotonic() > deadline:
        sys.exit(f"sample {samples} did not come")
    time.sleep(0.02)
if shown > samples:
    sys.exit(f"the count after sample {samples} had begun when that sample was seen")
while os.path.exists(f"/proc/{pid}"):
    tmux("send-keys", "-t", "run", key)
    time.sleep(0.05)
    if struct.unpack("i", fcntl.ioctl(terminal, termios.FIONREAD, b"\0" * 4))[0] > 0:
        sys.exit(0)
sys.exit("the run ended with no key left unread")
