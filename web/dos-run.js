// One run of SPEEDTST.COM on an emulated PC: DOSBox (from the emulators
// package) at a fixed number of cycles, its text screen drawn on a canvas.
//
// The program writes to the screen, as on a PC, so that its counts appear
// one by one. SCRNTEXT.COM, ours, then copies what it left on the text
// screen to a file, which gives the transcript (see screen-text.js).

import { screenRowsInUse } from "./screen-rows.js";

const EMULATOR_FOLDER = "emulators/";
const EMULATOR_FILES = ["emulators.js", "wdosbox.js", "wdosbox.wasm"];
const RUN_LIMIT_MS = 120000; // a run lasts about 8 s of emulated time
const POLL_MS = 250;

// The same PC as the calibration in Debian's DOSBox.
function dosboxConf(cycles) {
  return `[sdl]
autolock=false
[dosbox]
machine=svga_s3
memsize=16
[cpu]
core=normal
cputype=auto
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

// Ends waiting for keys, not at the prompt, where keys still waiting in the
// BIOS buffer would be echoed; PAUSE takes them unseen and keeps the
// emulated PC running (a bare GOTO loop starves the emulator's messages).
const RUN_BAT = [
  "@echo off",
  "SPEEDTST",
  "SCRNTEXT > SCREEN.TXT",
  "echo done> DONE.TXT",
  ":idle",
  "pause > NUL",
  "goto idle",
  "",
].join("\r\n");

export class RunError extends Error {}

// The page was left during the run.
export class RunCutShort extends Error {}

export function webAssemblyWorks() {
  try {
    const empty = new WebAssembly.Module(Uint8Array.of(0, 97, 115, 109, 1, 0, 0, 0));
    return new WebAssembly.Instance(empty) instanceof WebAssembly.Instance;
  } catch {
    return false;
  }
}

async function fetchBytes(name) {
  let response;
  try {
    response = await fetch(name, { cache: "no-store" });
  } catch {
    throw new RunError(`${name} could not be loaded.`);
  }
  if (!response.ok) throw new RunError(`${name} is missing from this folder (${response.status}).`);
  return new Uint8Array(await response.arrayBuffer());
}

async function findEmulatorFiles() {
  const missing = [];
  for (const name of EMULATOR_FILES) {
    const response = await fetch(EMULATOR_FOLDER + name, { method: "HEAD", cache: "no-store" })
      .catch(() => null);
    if (!response || !response.ok) missing.push(EMULATOR_FOLDER + name);
  }
  if (missing.length > 0 || typeof window.emulators !== "object") {
    throw new RunError(
      `The emulator's files are missing from this folder: ${missing.join(", ") || "emulators.js did not load"}.`);
  }
}

// The emulator's files are looked for once a page.
let emulatorFilesFound = null;

function checkEmulatorFiles() {
  emulatorFilesFound ??= findEmulatorFiles();
  return emulatorFilesFound;
}

const ANSWER_MS = 15000; // the emulator answers a question between slices of emulation

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// An emulator busy without emulating (DOSBox's shell in a tight loop) leaves
// questions unanswered: give up rather than wait for ever.
function within(promise, what) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new RunError(`The emulator stopped answering (${what}).`)), ANSWER_MS);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// Draws the emulator's frames on a canvas, into one ImageData of the frame's size.
class Painter {
  constructor(canvas) {
    this.canvas = canvas;
    this.image = null;
  }

  draw(width, height, rgb, rgba) {
    if (width === 0 || height === 0) return null;
    if (!this.image || this.image.width !== width || this.image.height !== height) {
      this.canvas.width = width;
      this.canvas.height = height;
      this.image = new ImageData(width, height);
    }
    const pixels = this.image.data;
    if (rgba) {
      pixels.set(rgba.subarray(0, pixels.length));
    } else {
      for (let from = 0, to = 0; to < pixels.length; from += 3, to += 4) {
        pixels[to] = rgb[from];
        pixels[to + 1] = rgb[from + 1];
        pixels[to + 2] = rgb[from + 2];
        pixels[to + 3] = 255;
      }
    }
    this.canvas.getContext("2d").putImageData(this.image, 0, 0);
    return this.image;
  }
}

function hasFile(tree, name) {
  return (tree.nodes || []).some((node) => node.name === name && node.nodes === null);
}

// Starts the emulator. The returned run's `finished` gives the screen's
// text; `onRows` hears how many rows of text the screen holds, once the
// program has cleared it.
export async function startRun(canvas, cycles, onRows) {
  await checkEmulatorFiles();
  const [program, screenText] = await Promise.all([fetchBytes("SPEEDTST.COM"), fetchBytes("SCRNTEXT.COM")]);
  window.emulators.pathPrefix = EMULATOR_FOLDER;
  let ci;
  try {
    ci = await window.emulators.dosboxWorker([
      { path: "SPEEDTST.COM", contents: program },
      { path: "SCRNTEXT.COM", contents: screenText },
      { path: "RUN.BAT", contents: new TextEncoder().encode(RUN_BAT) },
      { dosboxConf: dosboxConf(cycles), jsdosConf: { version: "8" } },
    ]);
  } catch (error) {
    throw new RunError(`The emulator did not start: ${error.message || error}`);
  }
  return new Run(ci, new Painter(canvas), onRows);
}

class Run {
  constructor(ci, painter, onRows) {
    this.ci = ci;
    this.drawing = true;
    this.frames = 0;
    this.held = new Set();
    this.exited = false;
    this.leaving = new Promise((_, reject) => {
      this.markLeft = () => reject(new RunCutShort());
    });
    this.leaving.catch(() => {}); // heard through waitForEnd
    let cleared = false; // the shell's lines stay on the screen until SPEEDTST.COM clears it
    let rows = -1;
    ci.events().onFrame((rgb, rgba) => {
      if (!this.drawing) return;
      const image = painter.draw(ci.width(), ci.height(), rgb, rgba);
      this.frames += 1;
      const shown = image ? screenRowsInUse(image) : null;
      if (shown === null) return;
      cleared ||= shown === 0;
      if (cleared && shown !== rows) {
        rows = shown;
        onRows(rows);
      }
    });
    ci.events().onExit(() => { this.exited = true; });
    this.finished = this.waitForEnd();
  }

  async waitForEnd() {
    const deadline = Date.now() + RUN_LIMIT_MS;
    try {
      for (;;) {
        if (this.exited) throw new RunError("The emulator stopped before the run ended.");
        if (Date.now() > deadline) throw new RunError("The run did not end in time.");
        const tree = await this.unlessLeft(within(this.ci.fsTree(), "its files"));
        if (hasFile(tree, "DONE.TXT")) {
          const text = await this.unlessLeft(within(this.ci.fsReadFile("/SCREEN.TXT"), "SCREEN.TXT"));
          await this.unlessLeft(this.settleScreen());
          return text;
        }
        await this.unlessLeft(sleep(POLL_MS));
      }
    } finally {
      this.stop();
    }
  }

  unlessLeft(promise) {
    return Promise.race([promise, this.leaving]);
  }

  // The screen as the program left it: two more frames show it.
  async settleScreen() {
    const enough = this.frames + 2;
    const deadline = Date.now() + 5000;
    while (this.frames < enough && Date.now() < deadline) await sleep(20);
  }

  key(code, pressed) {
    if (!this.drawing) return;
    if (pressed) this.held.add(code);
    else this.held.delete(code);
    this.ci.sendKeyEvent(code, pressed);
  }

  releaseKeys() {
    for (const code of [...this.held]) this.key(code, false);
  }

  // The page is being left: the run ends, cut short.
  leave() {
    this.markLeft();
    this.stop();
  }

  // Lets the emulator go, without waiting: a PC held by Pause never answers.
  stop() {
    if (!this.drawing) return;
    this.releaseKeys();
    this.drawing = false;
    within(this.ci.exit(), "stopping").catch(() => {});
  }
}
