// Runs SPEEDTST.COM once on the page's emulated PC under Node: the same
// DOSBox of the emulators package (wdosbox.wasm), the same configuration
// and batch file as the page (dos-config.js). Prints the screen's text as
// SCRNTEXT.COM wrote it.
//
// usage: node web/node-run.mjs EMULATORS_DIST FOLDER CYCLES [--own-batch]
//   FOLDER holds the page's programs; with --own-batch, every file of
//   FOLDER goes to the PC, its RUN.BAT among them, which must write
//   SCREEN.TXT and then DONE.TXT.
import { readFileSync, readdirSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";

const RUN_LIMIT_MS = 120000; // a run lasts about 8 s of emulated time
const POLL_MS = 250;

const here = path.dirname(fileURLToPath(import.meta.url));
// The page's module, taken as the browser takes it (web/ is no Node package).
const source = readFileSync(path.join(here, "dos-config.js"), "utf8");
const { dosboxConf, RUN_BAT, PROGRAMS } = await import(`data:text/javascript,${encodeURIComponent(source)}`);

const [dist, folder, cycles, ownBatch] = process.argv.slice(2);
const require = createRequire(import.meta.url);
require(path.resolve(dist, "emulators.js"));
const { emulators } = globalThis;
emulators.pathPrefix = path.resolve(dist) + "/";

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A small file's Buffer is a view into Node's shared pool: the PC gets a
// copy of exactly the file's bytes.
const file = (name) => ({ path: name, contents: Uint8Array.from(readFileSync(path.join(folder, name))) });
const files = ownBatch === "--own-batch" ? readdirSync(folder).map(file)
  : [...PROGRAMS.map(file), { path: "RUN.BAT", contents: new TextEncoder().encode(RUN_BAT) }];
const ci = await emulators.dosboxNode([
  ...files,
  { dosboxConf: dosboxConf(Number(cycles)), jsdosConf: { version: "8" } },
]);
const deadline = Date.now() + RUN_LIMIT_MS;
let done = false;
while (!done && Date.now() < deadline) {
  await sleep(POLL_MS);
  done = ((await ci.fsTree()).nodes || []).some((node) => node.name === "DONE.TXT");
}
if (!done) {
  console.error(`the run at ${cycles} cycles did not end within ${RUN_LIMIT_MS / 1000} s`);
  process.exit(1);
}
process.stdout.write(Buffer.from(await ci.fsReadFile("/SCREEN.TXT")));
process.exit(0);
