#!/usr/bin/env python3
"""Each line of a redirected run is written with one call, so that nothing
else written to the same file can land inside it. Standard output is a
socket that keeps the bounds of each write (SOCK_SEQPACKET): every write
the run makes arrives as one message, and each must be one whole line.

Usage: write_calls.py PROGRAM TRANSCRIPT_CHECK
"""
import socket
import subprocess
import sys
import tempfile

program, transcript = sys.argv[1], sys.argv[2]
ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)
with open("/dev/zero", "rb") as zero:
    child = subprocess.Popen([program], stdin=zero, stdout=theirs)
theirs.close()
writes = []
while message := ours.recv(65536):
    writes.append(message)
status = child.wait(timeout=30)
failures = 0
if status != 0:
    print(f"FAIL exit code {status}")
    failures += 1
lines = b"".join(writes).split(b"\r\n")[:-1]
if writes != [line + b"\r\n" for line in lines]:
    print(f"FAIL not one write a line: {writes!r}")
    failures += 1
with tempfile.NamedTemporaryFile() as output:
    output.write(b"".join(writes))
    output.flush()
    failures += subprocess.run([sys.executable, transcript, output.name]).returncode != 0
print("ok   one write a line" if failures == 0 else "")
sys.exit(failures > 0)
