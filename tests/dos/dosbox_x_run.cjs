// Runs a batch file in DOSBox-X, the WebAssembly build of the emulators
// package, under Node, and copies the files it names out of the emulated
// PC's drive once the batch file has written DONE.TXT.
//
// usage: node dosbox_x_run.cjs EMULATORS_DIST DOSBOX.CONF FOLDER
//             [--limit SECONDS] [--press TRIGGER KEY,KEY.../KEY,KEY...] FILE...
//   FOLDER holds the files of drive C, RUN.BAT among them; each FILE named
//   is written back into FOLDER (absent if the PC never wrote it). With
//   --press, once the PC has written TRIGGER each group of keys (the
//   emulator's key numbers), one group after the other, goes down in the
//   order given and comes up in the reverse order, as a hand presses Ctrl
//   and then C. The batch file has 90 seconds to finish, or SECONDS.
// Ends with 0 once the batch file has finished, with 3 when the emulator
// itself crashed (a trap in its WebAssembly code: told on one line, with
// the functions it was in), with 1 otherwise.
"use strict";
const fs = require("fs");
const path = require("path");

const POLL_MS = 250;
const KEY_GAP_MS = 50; // between one key event and the next, as typed

const [distArgument, confFile, folder, ...rest] = process.argv.slice(2);
const limited = rest[0] === "--limit";
const RUN_LIMIT_MS = 1000 * (limited ? Number(rest[1]) : 90); // a run lasts about 8 s of emulated time
const options = limited ? rest.slice(2) : rest;
const pressing = options[0] === "--press";
const [trigger, keyList] = pressing ? options.slice(1, 3) : [];
const wanted = pressing ? options.slice(3) : options;
const dist = path.resolve(distArgument);
require(path.join(dist, "emulators.js"));
const emulators = globalThis.emulators;
emulators.pathPrefix = dist + "/";

const CRASHED = 3;

// The emulator's function names, by their index in its WebAssembly module.
function functionNames() {
  const names = new Map();
  for (const line of fs.readFileSync(path.join(dist, "wdosbox-x.js.symbols"), "utf8").split("\n")) {
    const colon = line.indexOf(":");
    if (colon > 0) names.set(line.slice(0, colon), line.slice(colon + 1).replace(/\(.*/, ""));
  }
  return names;
}

function endWith(error) {
  if (error instanceof WebAssembly.RuntimeError) {
    const names = functionNames();
    const frames = [...String(error.stack).matchAll(/wasm-function\[(\d+)\]/g)]
      .slice(0, 4)
      .map(([, index]) => names.get(index) || `wasm-function[${index}]`);
    console.error(`DOSBox-X crashed: RuntimeError: ${error.message}, in ${frames.join(" <- ")}`);
    process.exit(CRASHED);
  }
  console.error(error);
  process.exit(1);
}
// The emulator's main loop runs from timers: its traps reach no caller.
process.on("uncaughtException", endWith);

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function main() {
  // A small file's Buffer is a view into Node's shared pool: the emulator
  // gets a copy of exactly the file's bytes.
  const files = fs.readdirSync(folder).map((name) => ({
    path: name,
    contents: Uint8Array.from(fs.readFileSync(path.join(folder, name))),
  }));
  const dosboxConf = fs.readFileSync(confFile, "utf8");
  const ci = await emulators.dosboxXNode([...files, { dosboxConf, jsdosConf: { version: "8" } }]);
  const started = Date.now();
  let done = false;
  let pressed = !pressing;
  while (!done && Date.now() - started < RUN_LIMIT_MS) {
    await sleep(POLL_MS);
    const names = ((await ci.fsTree()).nodes || []).map((node) => node.name);
    done = names.includes("DONE.TXT");
    if (!pressed && names.includes(trigger)) {
      for (const chord of keyList.split("/")) {
        const keys = chord.split(",").map(Number);
        const events = [...keys.map((key) => [key, true]), ...keys.reverse().map((key) => [key, false])];
        for (const [key, down] of events) {
          ci.sendKeyEvent(key, down);
          await sleep(KEY_GAP_MS);
        }
      }
      pressed = true;
    }
  }
  for (const name of wanted) {
    const contents = await ci.fsReadFile(name).catch(() => null);
    if (contents !== null) fs.writeFileSync(path.join(folder, name), contents);
  }
  await ci.exit().catch(() => {});
  if (!done) {
    console.error(`the batch file did not finish within ${RUN_LIMIT_MS / 1000} s`);
    process.exit(1);
  }
  process.exit(0);
}

main().catch(endWith);
