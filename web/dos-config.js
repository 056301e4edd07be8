// The emulated PC that the page runs SPEEDTST.COM on, and the batch file it
// runs: the calibration runs the same (web/calibrate.py), so that its
// figures are the page's.

// A 386 with its coprocessor (DOSBox's 386 always has one): SPEEDTST.COM
// needs neither.
export function dosboxConf(cycles) {
  return `[sdl]
autolock=false
[dosbox]
machine=svga_s3
memsize=16
[cpu]
core=normal
cputype=386
cycles=fixed ${cycles}
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
mount c .
c:
RUN.BAT
`;
}

// GLYPHS.COM gives the font the page reads the screen with, SCRNTEXT.COM
// the screen's text once SPEEDTST.COM has ended. It ends waiting for keys,
// not at the prompt, where keys still waiting in the BIOS buffer would be
// echoed; PAUSE takes them unseen and keeps the emulated PC running (a bare
// GOTO loop starves the emulator's messages).
export const RUN_BAT = [
  "@echo off",
  "GLYPHS > GLYPHS.BIN",
  "SPEEDTST",
  "SCRNTEXT > SCREEN.TXT",
  "echo done> DONE.TXT",
  ":idle",
  "pause > NUL",
  "goto idle",
  "",
].join("\r\n");

export const PROGRAMS = ["GLYPHS.COM", "SPEEDTST.COM", "SCRNTEXT.COM"];
