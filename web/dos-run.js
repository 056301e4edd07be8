// One run of SPEEDTST.COM on an emulated PC: DOSBox (from the emulators
// package) at a fixed number of cycles, its text screen drawn on a canvas.
//
// The program's output goes to a file, so that the transcript is the bytes
// it wrote; TYPE then puts the same lines on the screen, where a run on the
// console would have left them.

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
  "SPEEDTST > OUT.TXT",
  "type OUT.TXT",
  "echo done> DONE.TXT",
  ":idle",
  "pause > NUL",
  "goto idle",
  "",
].join("\r\n");

export class RunError extends Error {}

export function webAssemblyWorks() {
  try {
    const empty = new WebAssembly.Module(Uint8Array.of(0, 97, 115, 109, 1, 0, 0, 0));
    return new WebAssembly.Instance(empty) instanceof WebAssembly.Instance;
  } catch {
    return false;
  }
}

async function fetchBytes(url, what) {
  let response;
  try {
    response = await fetch(url, { cache: "no-store" });
  } catch {
    throw new RunError(`${what} could not be loaded (${url}).`);
  }
  if (!response.ok) {
    throw new RunError(`${what} is missing from this folder (${url}: ${response.status}).`);
  }
  return new Uint8Array(await response.arrayBuffer());
}

async function checkEmulatorFiles() {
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

function drawFrame(canvas, width, height, rgb, rgba) {
  if (width === 0 || height === 0) return;
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  const image = new ImageData(width, height);
  if (rgba) {
    image.data.set(rgba.subarray(0, width * height * 4));
  } else {
    for (let from = 0, to = 0; to < image.data.length; from += 3, to += 4) {
      image.data[to] = rgb[from];
      image.data[to + 1] = rgb[from + 1];
      image.data[to + 2] = rgb[from + 2];
      image.data[to + 3] = 255;
    }
  }
  canvas.getContext("2d").putImageData(image, 0, 0);
}

function hasFile(tree, name) {
  return (tree.nodes || []).some((node) => node.name === name && node.nodes === null);
}

// Starts the emulator; the returned run's `finished` gives the transcript's bytes.
export async function startRun(canvas, cycles) {
  await checkEmulatorFiles();
  const program = await fetchBytes("SPEEDTST.COM", "SPEEDTST.COM");
  window.emulators.pathPrefix = EMULATOR_FOLDER;
  let ci;
  try {
    ci = await window.emulators.dosboxWorker([
      { path: "SPEEDTST.COM", contents: program },
      { path: "RUN.BAT", contents: new TextEncoder().encode(RUN_BAT) },
      { dosboxConf: dosboxConf(cycles), jsdosConf: { version: "8" } },
    ]);
  } catch (error) {
    throw new RunError(`The emulator did not start: ${error.message || error}`);
  }
  return new Run(ci, canvas);
}

class Run {
  constructor(ci, canvas) {
    this.ci = ci;
    this.drawing = true;
    this.frames = 0;
    this.held = new Set();
    this.exited = false;
    ci.events().onFrame((rgb, rgba) => {
      if (!this.drawing) return;
      drawFrame(canvas, ci.width(), ci.height(), rgb, rgba);
      this.frames += 1;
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
        const tree = await within(this.ci.fsTree(), "its files");
        if (hasFile(tree, "DONE.TXT")) {
          if (!hasFile(tree, "OUT.TXT")) throw new RunError("SPEEDTST.COM wrote no output.");
          const transcript = await within(this.ci.fsReadFile("/OUT.TXT"), "OUT.TXT");
          await this.settleScreen();
          return transcript;
        }
        await sleep(POLL_MS);
      }
    } finally {
      await this.stop();
    }
  }

  // TYPE has written the lines; two more frames show them.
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

  async stop() {
    if (!this.drawing) return;
    this.releaseKeys();
    this.drawing = false;
    // A PC held by Pause never answers; the page goes on without it.
    await within(this.ci.exit(), "stopping").catch(() => {});
  }
}
