// The page: a choice of speeds, the Run button, the emulated screen with
// its lines as page text, and the transcript and rating of the last run on
// the chart of the calibration.
import { calibrationChart } from "./chart.js";
import { RunCutShort, RunError, fetchJson, startRun, webAssemblyWorks } from "./dos-run.js";
import { browserKeeps, emulatorKey } from "./keys.js";
import { WrittenLines } from "./screen-reader.js";
import { transcriptOf } from "./screen-text.js";

const INTERRUPTED = "speedtest-run-interrupted";
const SAMPLES = 4;

const speedChoice = document.getElementById("speed");
const runButton = document.getElementById("run");
const statusLine = document.getElementById("status");
const screen = document.getElementById("screen");
const writtenList = document.getElementById("lines");
const result = document.getElementById("result");
const ratingText = document.getElementById("rating");
const transcriptText = document.getElementById("transcript");
const chart = document.getElementById("chart");

let run = null; // the run going on, if any
let calibration = null; // calibration.json, for the chart, once it has come
let calibrationMissing = ""; // why it has not come, when a run has asked for it
let charted = null; // the last run's { cycles, average, rating }, on the chart

// A count stays in the live region a while, joined by what follows it, so
// that a count followed at once by the next line (the last count by the
// average, 10 to 30 ms later at the slowest speed) is still heard.
const HEARD_MS = 1500;
let held = []; // the counts still held: { text, at }

function say(message, kind = "", hold = false) {
  const now = performance.now();
  held = held.filter((entry) => now - entry.at < HEARD_MS);
  statusLine.textContent = [...held.map((entry) => entry.text), message].join(" ");
  statusLine.className = kind;
  if (hold) held.push({ text: message, at: now });
}

function sayAlone(message, kind = "") {
  held = [];
  say(message, kind);
}

function setBusy(busy) {
  runButton.disabled = busy;
  speedChoice.disabled = busy;
  runButton.textContent = busy ? "Running\u2026" : "Run";
}

function clearScreen() {
  screen.getContext("2d").clearRect(0, 0, screen.width, screen.height);
  writtenList.replaceChildren();
}

function chosenPc() {
  return speedChoice.selectedOptions[0].textContent;
}

// The paragraph on the chosen speed is shown; the others keep their room.
function describeSpeed() {
  const facts = `facts-${speedChoice.value}`;
  for (const paragraph of document.querySelectorAll("#speed-facts p")) {
    paragraph.classList.toggle("chosen", paragraph.id === facts);
  }
  speedChoice.setAttribute("aria-describedby", facts);
}

// Only the chart needs the calibration: a run goes on without it.
async function loadCalibration() {
  try {
    calibration = await fetchJson("calibration.json");
  } catch (error) {
    calibrationMissing = error.message;
  }
}

// The download of the emulator, in KB of the whole, said once a second.
const KB = 1024;
let progressSaid = 0;

function sayProgress(received, total) {
  const now = performance.now();
  if (now - progressSaid < 1000 && received !== total) return;
  progressSaid = now;
  const whole = total ? ` of ${Math.round(total / KB)}` : "";
  say(`Downloading the emulator: ${Math.round(received / KB)}${whole} KB\u2026`);
}

// The counts and their average are named in the page text and said in
// the live region; the lines after them speak for themselves.
function lineName(index) {
  if (index < SAMPLES) return `Sample ${index + 1} of ${SAMPLES}`;
  return index === SAMPLES ? "Average" : null;
}

function showLine(line, index) {
  const item = document.createElement("li");
  const name = lineName(index);
  if (name) {
    const label = document.createElement("span");
    label.className = "line-name";
    label.textContent = `${name}: `;
    item.append(label);
  }
  const text = document.createElement("samp");
  text.textContent = line.trim();
  item.append(text);
  writtenList.append(item);
  if (name) say(`${name}: ${line.trim()}.`, "", true);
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

function showResult(lines, cycles) {
  transcriptText.textContent = lines.map((line) => `${line}\r\n`).join("");
  const rating = ratingOf(lines);
  ratingText.textContent = rating === null ? "none (the run did not end with a rating)" : rating;
  charted = rating === null ? null : { cycles, average: Number(lines[SAMPLES]), rating: Number(rating) };
  result.hidden = false;
  drawChart();
  return rating;
}

// At the width and text size it is shown at, again whenever they change.
function drawChart() {
  chart.replaceChildren();
  if (!charted || chart.clientWidth === 0) return;
  const text = parseFloat(getComputedStyle(chart).fontSize);
  let drawn = null;
  try {
    if (calibration) drawn = calibrationChart(calibration, charted, Math.floor(chart.clientWidth), text);
  } catch (error) {
    console.warn(error);
    calibrationMissing = "calibration.json is not as this page reads it.";
  }
  if (drawn) {
    chart.append(...drawn);
    return;
  }
  const missing = document.createElement("p");
  missing.className = "chart-missing";
  missing.textContent = `The chart of the calibration cannot be drawn: ${calibrationMissing}`;
  chart.append(missing);
}

function sayCutShort() {
  clearScreen();
  result.hidden = true;
  sayAlone(document.getElementById("cut-short-notice").textContent.replace(/\s+/g, " ").trim(), "warning");
}

async function runOnce() {
  if (run) {
    say("A run is going on: wait for it to end.", "warning");
    return;
  }
  const cycles = Number(speedChoice.value);
  const pc = chosenPc();
  setBusy(true);
  result.hidden = true;
  clearScreen();
  sayAlone(`Starting the emulated ${pc}\u2026`);
  sessionStorage.setItem(INTERRUPTED, String(cycles));
  try {
    const calibrated = calibration ? null : loadCalibration();
    const written = new WrittenLines(showLine);
    run = await startRun(screen, cycles, written, sayProgress);
    screen.focus();
    say(`DOS is starting on the emulated ${pc}.`);
    const bytes = await run.finished;
    const lines = linesOf(transcriptOf(Array.from(bytes, (byte) => String.fromCharCode(byte)).join("")));
    written.finish(lines);
    await calibrated;
    const rating = showResult(lines, cycles);
    say(rating === null
      ? `The run on the emulated ${pc} has ended without a rating.`
      : `The run has ended: the emulated ${pc} rates ${rating}.`, "done");
    sessionStorage.removeItem(INTERRUPTED);
  } catch (error) {
    // A run cut short leaves its mark for the page the browser may load anew.
    if (error instanceof RunCutShort) {
      sayCutShort();
    } else {
      sessionStorage.removeItem(INTERRUPTED);
      clearScreen();
      if (!(error instanceof RunError)) console.warn(error);
      sayAlone(error instanceof RunError ? error.message : "The run failed: press Run to try again.", "error");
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

function start() {
  if (!webAssemblyWorks()) {
    sayAlone("This browser cannot run WebAssembly, which the emulated PC needs.", "error");
    return;
  }
  screen.tabIndex = 0; // only a page that can run takes keys on its screen
  loadCalibration(); // Run asks again if it did not come
  let drawnAt = "";
  new ResizeObserver(() => {
    const at = `${chart.clientWidth} ${getComputedStyle(chart).fontSize}`;
    if (at === drawnAt) return;
    drawnAt = at;
    drawChart();
  }).observe(chart);
  speedChoice.addEventListener("change", describeSpeed);
  describeSpeed();
  setBusy(false);
  if (!sayIfCutShort()) say("Choose a PC and press Run.");
  runButton.addEventListener("click", runOnce);
  screen.addEventListener("keydown", (event) => forwardKey(event, true));
  screen.addEventListener("keyup", (event) => forwardKey(event, false));
  screen.addEventListener("blur", () => run && run.releaseKeys());
  window.addEventListener("blur", () => run && run.releaseKeys());
  window.addEventListener("pagehide", () => run && run.leave());
  window.addEventListener("pageshow", (event) => event.persisted && sayIfCutShort());
}

start();
