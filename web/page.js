// The page: a choice of speeds, the Run button, the emulated screen, and the
// transcript and rating of the last run on the chart of the calibration.
import { calibrationChart } from "./chart.js";
import { RunCutShort, RunError, startRun, webAssemblyWorks } from "./dos-run.js";
import { browserKeeps, emulatorKey } from "./keys.js";
import { transcriptOf } from "./screen-text.js";

const INTERRUPTED = "speedtest-run-interrupted";
const SAMPLES = 4;

const speedChoice = document.getElementById("speed");
const speedFacts = document.getElementById("speed-facts");
const runButton = document.getElementById("run");
const statusLine = document.getElementById("status");
const screen = document.getElementById("screen");
const result = document.getElementById("result");
const ratingText = document.getElementById("rating");
const transcriptText = document.getElementById("transcript");
const chart = document.getElementById("chart");

let run = null; // the run going on, if any
let calibration = null;
const speeds = new Map(); // by cycles: the speed and its calibration

function say(message, kind = "") {
  statusLine.textContent = message;
  statusLine.className = kind;
}

function setBusy(busy) {
  runButton.disabled = busy;
  speedChoice.disabled = busy;
  runButton.textContent = busy ? "Running\u2026" : "Run";
}

function clearScreen() {
  screen.getContext("2d").clearRect(0, 0, screen.width, screen.height);
}

async function loadJson(url) {
  const response = await fetch(url, { cache: "no-store" });
  if (!response.ok) throw new Error(`${url}: ${response.status}`);
  return response.json();
}

function describeSpeed() {
  const { speed, measured } = speeds.get(Number(speedChoice.value));
  const setting = `${speed.pc}, as DOSBox-X has it: ${speed.cycles} cycles.`;
  speedFacts.textContent = measured
    ? `${setting} There SPEEDTST.COM counted about ${Math.round(measured.average)} a second and rated ` +
      `${measured.rating} in ${calibration.dosbox}.`
    : setting;
}

async function fillSpeeds() {
  const [list, measured] = await Promise.all([loadJson("speeds.json"), loadJson("calibration.json")]);
  calibration = measured;
  const byCycles = new Map(calibration.runs.map((entry) => [entry.cycles, entry]));
  for (const speed of list.speeds) {
    speeds.set(speed.cycles, { speed, measured: byCycles.get(speed.cycles) });
    const option = document.createElement("option");
    option.value = String(speed.cycles);
    option.textContent = speed.label;
    speedChoice.append(option);
  }
  speedChoice.addEventListener("change", describeSpeed);
  describeSpeed();
  document.getElementById("source").textContent = list.source;
  document.getElementById("calibrated-with").textContent = calibration.dosbox;
  document.getElementById("sources").hidden = false;
}

// The lines of the transcript, each without its CR LF.
function linesOf(text) {
  return text.split("\r\n").slice(0, -1);
}

// The rating is the number on the last line, as the program wrote it.
function ratingOf(lines) {
  const match = /^The Speed is About +(\S+) $/.exec(lines[lines.length - 1] || "");
  return match ? match[1] : null;
}

function showResult(bytes, cycles) {
  const text = transcriptOf(Array.from(bytes, (byte) => String.fromCharCode(byte)).join(""));
  const lines = linesOf(text);
  transcriptText.textContent = text;
  const rating = ratingOf(lines);
  ratingText.textContent = rating === null ? "none (the run did not end with a rating)" : rating;
  chart.replaceChildren();
  if (rating !== null) {
    chart.append(calibrationChart(calibration, { cycles, average: Number(lines[SAMPLES]), rating: Number(rating) }));
  }
  result.hidden = false;
  return rating;
}

function sayProgress(cycles, rows) {
  const step = rows < SAMPLES ? `sample ${rows + 1} of ${SAMPLES}` : "the average and the rating";
  const message = `SPEEDTST.COM at ${cycles} cycles: ${step}.`;
  if (statusLine.textContent !== message) say(message);
}

function sayCutShort() {
  clearScreen();
  result.hidden = true;
  say("The last run was cut short when the page was left; press Run for a new one.", "warning");
}

async function runOnce() {
  if (run) {
    say("A run is going on: wait for it to end.", "warning");
    return;
  }
  const cycles = Number(speedChoice.value);
  setBusy(true);
  result.hidden = true;
  clearScreen();
  say(`Starting the emulated PC at ${cycles} cycles\u2026`);
  sessionStorage.setItem(INTERRUPTED, String(cycles));
  try {
    run = await startRun(screen, cycles, (rows) => sayProgress(cycles, rows));
    screen.focus();
    say(`SPEEDTST.COM at ${cycles} cycles: DOS is starting.`);
    const rating = showResult(await run.finished, cycles);
    say(rating === null
      ? `The run at ${cycles} cycles has ended without a rating.`
      : `The run at ${cycles} cycles has ended: it rates ${rating}.`, "done");
    sessionStorage.removeItem(INTERRUPTED);
  } catch (error) {
    // A run cut short leaves its mark for the page the browser may load anew.
    if (error instanceof RunCutShort) {
      sayCutShort();
    } else {
      sessionStorage.removeItem(INTERRUPTED);
      clearScreen();
      say(error instanceof RunError ? error.message : `The run failed: ${error.message || error}`, "error");
    }
  } finally {
    run = null;
    setBusy(false);
  }
}

// Back on the page as it was left (the back/forward cache), or loaded anew.
function sayIfCutShort() {
  if (sessionStorage.getItem(INTERRUPTED) === null) return false;
  sessionStorage.removeItem(INTERRUPTED);
  sayCutShort();
  return true;
}

// Only keys typed on the screen reach the emulated PC.
function forwardKey(event, pressed) {
  if (!run || browserKeeps(event)) return;
  const code = emulatorKey(event.code);
  if (code === undefined) return;
  event.preventDefault();
  // Pause would hold the emulated PC for good: the emulator takes no key
  // that would let it go on. Ctrl+Pause is Ctrl+Break, and goes through.
  if (pressed && event.code === "Pause" && !event.ctrlKey) return;
  run.key(code, pressed);
}

async function start() {
  say("Loading\u2026");
  if (!webAssemblyWorks()) {
    say("This browser cannot run WebAssembly, which the emulated PC needs.", "error");
    return;
  }
  try {
    await fillSpeeds();
  } catch (error) {
    say(`The list of speeds could not be loaded: ${error.message}`, "error");
    return;
  }
  setBusy(false);
  if (!sayIfCutShort()) say("Choose a speed and press Run.");
  runButton.addEventListener("click", runOnce);
  screen.addEventListener("keydown", (event) => forwardKey(event, true));
  screen.addEventListener("keyup", (event) => forwardKey(event, false));
  screen.addEventListener("blur", () => run && run.releaseKeys());
  window.addEventListener("blur", () => run && run.releaseKeys());
  window.addEventListener("pagehide", () => run && run.leave());
  window.addEventListener("pageshow", (event) => event.persisted && sayIfCutShort());
}

start();
