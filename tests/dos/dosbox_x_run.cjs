// Runs a batch file in DOSBox-X, the WebAssembly build of the emulators
// package, under Node, and copies the files it names out of the emulated
// PC's drive once the batch file has written DONE.TXT.
//
// usage: node dosbox_x_run.cjs EMULATORS_DIST DOSBOX.CONF FOLDER FILE...
//   FOLDER holds the files of drive C, RUN.BAT among them; each FILE named
//   is written back into FOLDER (absent if the PC never wrote it).
"use strict";
const fs = require("fs");
const path = require("path");

const RUN_LIMIT_MS = 90000; // a run lasts about 8 s of emulated time
const POLL_MS = 250;

const [distArgument, confFile, folder, ...wanted] = process.argv.slice(2);
const dist = path.resolve(distArgument);
require(path.join(dist, "emulators.js"));
const emulators = globalThis.emulators;
emulators.pathPrefix = dist + "/";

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
  while (!done && Date.now() - started < RUN_LIMIT_MS) {
    await sleep(POLL_MS);
    const tree = await ci.fsTree();
    done = (tree.nodes || []).some((node) => node.name === "DONE.TXT");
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

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
