// The page: a choice of speeds, the Run button, the emulated screen and the
// transcript of the last run.
import { RunError, startRun, webAssemblyWorks } from "./dos-run.js";
import { emulatorKey } from "./keys.js";

const INTERRUPTED = "speedtest-run-interrupted";

const speedChoice = document.getElementById("speed");
const runButton = document.getElementById("run");
const statusLine = document.getElementById("status");
const screen = document.getElementById("screen");
const result = document.getElementById("result");
const ratingText = document.getElementById("rating");
const transcriptText = document.getElementById("transcript");

let run = null; // the run going on, if any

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

function label(speed, measured) {
  const text = `${speed.pc} (${speed.cycles} cycles)`;
  if (!measured) return text;
  return `${text}: counts about ${Math.round(measured.average)} a second, rates ${measured.rating}`;
}

async function fillSpeeds() {
  const [speeds, calibration] = await Promise.all([
    loadJson("speeds.json"),
    loadJson("calibration.json"),
  ]);
  const byCycles = new Map(calibration.runs.map((entry) => [entry.cycles, entry]));
  for (const speed of speeds.speeds) {
    const option = document.createElement("option");
    option.value = String(speed.cycles);
    option.textContent = label(speed, byCycles.get(speed.cycles));
    speedChoice.append(option);
  }
  document.getElementById("source").textContent = speeds.source;
  document.getElementById("calibrated-with").textContent = calibration.dosbox;
}

// The rating is the number on the last line, as the program wrote it.
function ratingOf(text) {
  const match = /The Speed is About +(\S+) \r\n$/.exec(text);
  return match ? match[1] : null;
}

function showResult(bytes) {
  const text = Array.from(bytes, (byte) => String.fromCharCode(byte)).join("");
  transcriptText.textContent = text;
  const rating = ratingOf(text);
  ratingText.textContent = rating === null ? "none (the run did not end with a rating)" : rating;
  result.hidden = false;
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
    run = await startRun(screen, cycles);
    screen.focus();
    say(`Running SPEEDTST.COM at ${cycles} cycles: four one-second samples, then the rating.`);
    showResult(await run.finished);
    say(`The run at ${cycles} cycles has ended.`, "done");
  } catch (error) {
    clearScreen();
    const message = error instanceof RunError ? error.message : `The run failed: ${error.message || error}`;
    say(message, "error");
  } finally {
    run = null;
    sessionStorage.removeItem(INTERRUPTED);
    setBusy(false);
  }
}

function forwardKey(event, pressed) {
  if (!run) return;
  const code = emulatorKey(event.code);
  if (code === undefined) return;
  event.preventDefault();
  // Pause would hold the emulated PC for good: the emulator takes no key
  // that would let it go on. Ctrl+Pause is Ctrl+Break, and goes through.
  if (pressed && event.code === "Pause" && !event.ctrlKey) return;
  run.key(code, pressed);
}

async function start() {
  setBusy(true);
  if (!webAssemblyWorks()) {
    say("This browser cannot run WebAssembly, which the emulated PC needs.", "error");
    runButton.textContent = "Run";
    return;
  }
  try {
    await fillSpeeds();
  } catch (error) {
    say(`The list of speeds could not be loaded: ${error.message}`, "error");
    runButton.textContent = "Run";
    return;
  }
  setBusy(false);
  if (sessionStorage.getItem(INTERRUPTED) !== null) {
    sessionStorage.removeItem(INTERRUPTED);
    say("The last run was cut short when the page was left; press Run for a new one.", "warning");
  } else {
    say("Choose a speed and press Run.");
  }
  runButton.addEventListener("click", runOnce);
  document.addEventListener("keydown", (event) => forwardKey(event, true));
  document.addEventListener("keyup", (event) => forwardKey(event, false));
  window.addEventListener("blur", () => run && run.releaseKeys());
  window.addEventListener("pagehide", () => run && run.stop());
}

start();
