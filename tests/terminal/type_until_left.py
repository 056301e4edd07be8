#!/usr/bin/env python3
"""Presses a key in the tmux pane again and again until one is left unread
on its terminal: the run reads every key pressed in a wait at once, so the
first one left came in a count. Fails when the run ends first.

Usage: type_until_left.py TMUX_SOCKET TTY KEY PID
"""
import fcntl
import os
import struct
import subprocess
import sys
import termios
import time

socket, tty, key, pid = sys.argv[1:]
terminal = os.open(tty, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
while os.path.exists(f"/proc/{pid}"):
    subprocess.run(["tmux", "-S", socket, "send-keys", "-t", "run", key], check=True)
    time.sleep(0.1)
    if struct.unpack("i", fcntl.ioctl(terminal, termios.FIONREAD, b"\0" * 4))[0] > 0:
        sys.exit(0)
sys.exit("the run ended with no key left unread")
