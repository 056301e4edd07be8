"""Debian's DOSBox started headless in a folder of its own: a private
configuration and home, drive C: the folder's c/, and one batch file,
RUN.BAT, which ends with `exit` (DOSBox runs it without CALL, so control
never comes back to a later -c command)."""

import os
import subprocess
from pathlib import Path


# The PC that SPEEDTST.COM is made for and that the web page emulates: a
# 386 (cputype=auto would answer as a 486 with a coprocessor).
def config(cycles, machine="svga_s3", core="normal", memsize=4, cputype="386"):
    return f"""[sdl]
output=surface
[dosbox]
machine={machine}
memsize={memsize}
[cpu]
core={core}
cputype={cputype}
cycles={cycles}
[mixer]
nosound=true
[speaker]
pcspeaker=false
[serial]
serial1=disabled
serial2=disabled
[autoexec]
"""


def drive_in(folder):
    """Drive C: of a run in folder, made empty; the caller puts its files there."""
    drive = Path(folder) / "c"
    drive.mkdir()
    return drive


def run(dosbox, folder, batch, settings, timeout, log=subprocess.DEVNULL):
    """Runs the lines of batch as RUN.BAT on drive C: of folder, with the
    DOSBox settings given (config()); returns drive C:."""
    folder = Path(folder)
    drive = folder / "c"
    (drive / "RUN.BAT").write_bytes(("\r\n".join(batch) + "\r\n").encode("ascii"))
    (folder / "dosbox.conf").write_text(settings)
    environment = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
                       HOME=str(folder))
    subprocess.run([dosbox, "-conf", str(folder / "dosbox.conf"), "-noconsole",
                    "-c", f"mount c {drive}", "-c", "c:", "-c", "RUN.BAT"],
                   env=environment, stdin=subprocess.DEVNULL, stdout=log,
                   stderr=subprocess.STDOUT, timeout=timeout, check=True)
    return drive
