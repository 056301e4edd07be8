// One run of SPEEDTST.COM on an emulated PC: DOSBox (from the emulators
// package) at a fixed number of cycles, its text screen drawn on a canvas.
//
// The program writes to the screen, as on a PC, so that its counts appear
// one by one. GLYPHS.COM, ours, first gives the font the screen is drawn
// with, so that the page can read the lines from the frames as they come
// (see screen-reader.js) without running anything beside the program.
// SCRNTEXT.COM, ours too, then copies what it left on the text screen to a
// file, which gives the transcript (see screen-text.js).

import { dosboxConf, PROGRAMS, RUN_BAT } from "./dos-config.js";
import { RunError, emulators, fetchBytes } from "./emulator-files.js";
import { FONT_SIZE, ScreenReader, isTextFrame, showsNoText } from "./screen-reader.js";

export { RunError, fetchJson } from "./emulator-files.js";

const RUN_LIMIT_MS = 120000; // a run lasts about 8 s of emulated time
const POLL_MS = 250;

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

const CELL = [8, 16]; // a text cell's pixels
const cellCorner = ([row, column]) => [column * CELL[0], row * CELL[1]];

// Draws the emulator's frames on a canvas, into one ImageData of the frame's size.
class Painter {
  constructor(canvas) {
    this.canvas = canvas;
    this.image = null;
    this.cursor = null; // where it was last seen, and that cell's pixels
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

  // With reduced motion the cursor does not blink: the cell it was last
  // seen in is drawn with it, while that cell still holds the same glyph.
  holdCursor({ rows, cursor }) {
    if (!matchMedia("(prefers-reduced-motion: reduce)").matches) return;
    const glyphAt = ([row, column]) => rows[row][column] ?? " ";
    if (cursor) {
      const [x, y] = cellCorner(cursor);
      this.cursor = { at: cursor, glyph: glyphAt(cursor), cell: this.canvas.getContext("2d").getImageData(x, y, ...CELL) };
    } else if (this.cursor && glyphAt(this.cursor.at) === this.cursor.glyph) {
      this.canvas.getContext("2d").putImageData(this.cursor.cell, ...cellCorner(this.cursor.at));
    }
  }
}

function fileIn(tree, name) {
  return (tree.nodes || []).find((node) => node.name === name && node.nodes === null);
}

// Starts the emulator. The returned run's `finished` gives the screen's
// text; `lines` (a WrittenLines) sees the screen's text as it comes;
// progress(received, total) the emulator's download.
export async function startRun(canvas, cycles, lines, progress) {
  const emulator = await emulators(progress);
  const programs = await Promise.all(PROGRAMS.map(fetchBytes));
  let ci;
  try {
    ci = await emulator.dosboxWorker([
      ...PROGRAMS.map((path, at) => ({ path, contents: programs[at] })),
      { path: "RUN.BAT", contents: new TextEncoder().encode(RUN_BAT) },
      { dosboxConf: dosboxConf(cycles), jsdosConf: { version: "8" } },
    ]);
  } catch (error) {
    console.warn(error); // its own words, which may be long, for whoever looks
    throw new RunError("The emulator did not start: press Run to try again.");
  }
  return new Run(ci, new Painter(canvas), lines);
}

class Run {
  constructor(ci, painter, lines) {
    this.ci = ci;
    this.painter = painter;
    this.lines = lines;
    this.drawing = true;
    this.frames = 0;
    this.framesRead = 0;
    this.held = new Set();
    this.exited = false;
    this.reader = null; // once GLYPHS.COM has given the font
    this.screen = null; // the last frame of text
    // The shell's lines stay on the screen until SPEEDTST.COM clears it,
    // after GLYPHS.COM has given the font.
    this.cleared = false;
    this.leaving = new Promise((_, reject) => {
      this.markLeft = () => reject(new RunCutShort());
    });
    this.leaving.catch(() => {}); // heard through waitForEnd
    ci.events().onFrame((rgb, rgba) => {
      if (!this.drawing) return;
      const image = painter.draw(ci.width(), ci.height(), rgb, rgba);
      this.frames += 1;
      if (!image || !isTextFrame(image)) return;
      this.screen = image;
      this.readScreen();
    });
    ci.events().onExit(() => { this.exited = true; });
    this.finished = this.waitForEnd();
  }

  // Each frame is read once: a line is taken from a frame after the one
  // that showed it done (see WrittenLines).
  readScreen() {
    if (!this.reader || !this.screen || this.framesRead === this.frames) return;
    this.framesRead = this.frames;
    this.cleared ||= showsNoText(this.screen);
    if (!this.cleared) return;
    const reading = this.reader.read(this.screen);
    this.lines.see(reading);
    this.painter.holdCursor(reading);
  }

  async readFont(tree) {
    if (this.reader || !fileIn(tree, "GLYPHS.BIN")) return;
    const font = await this.unlessLeft(within(this.ci.fsReadFile("/GLYPHS.BIN"), "GLYPHS.BIN"));
    if (font.length !== FONT_SIZE) return; // still being written
    this.reader = new ScreenReader(font);
    this.readScreen();
  }

  async waitForEnd() {
    const deadline = Date.now() + RUN_LIMIT_MS;
    try {
      for (;;) {
        if (this.exited) throw new RunError("The emulator stopped before the run ended.");
        if (Date.now() > deadline) throw new RunError("The run did not end in time.");
        const tree = await this.unlessLeft(within(this.ci.fsTree(), "its files"));
        await this.readFont(tree);
        if (fileIn(tree, "DONE.TXT")) {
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
