// Which keys the page leaves to the browser, on the keyboard layouts of
// Germany, France and Dvorak as well as the US one; and the emulated PC the
// page sets up, which must be the one the calibration measured.
// PAGE_SITE: the folder that holds the page; CALIBRATION: calibration.json.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";

// A module of the page that imports nothing, as the browser takes it.
const pageModule = (name) => import(`data:text/javascript,${encodeURIComponent(
  readFileSync(`${process.env.PAGE_SITE}/${name}`, "utf8"))}`);
const { browserKeeps, emulatorKey } = await pageModule("keys.js");
const { dosboxConf } = await pageModule("dos-config.js");

// [layout, event.code, event.key]: the browser's keys with Control, where
// each layout has them.
const CONTROL_KEYS = [
  ["us", "Equal", "="], ["us", "Minus", "-"], ["us", "Digit0", "0"], ["us", "KeyF", "f"], ["us", "KeyG", "g"],
  ["us", "KeyL", "l"], ["us", "KeyR", "r"],
  ["de", "BracketRight", "+"], ["de", "Slash", "-"], ["de", "Digit0", "0"], ["de", "KeyF", "f"], ["de", "KeyL", "l"],
  ["fr", "Equal", "="], ["fr", "Digit6", "-"], ["fr", "KeyF", "f"], ["fr", "KeyL", "l"], ["fr", "KeyR", "r"],
  ["dvorak", "BracketRight", "="], ["dvorak", "Quote", "-"], ["dvorak", "KeyY", "f"], ["dvorak", "KeyU", "g"],
  ["dvorak", "KeyP", "l"], ["dvorak", "KeyO", "r"],
];

const keydown = (code, key, flags = {}) => ({ code, key, ctrlKey: false, metaKey: false, altKey: false,
  shiftKey: false, ...flags });

test("with Control the browser keeps its keys, by the character on any layout", () => {
  const taken = CONTROL_KEYS.filter(([, code, key]) => !browserKeeps(keydown(code, key, { ctrlKey: true })));
  assert.deepEqual(taken, []);
  const withMeta = CONTROL_KEYS.filter(([, code, key]) => !browserKeeps(keydown(code, key, { metaKey: true })));
  assert.deepEqual(withMeta, []);
});

test("the same keys without Control, and other keys with it, go to the PC", () => {
  const kept = CONTROL_KEYS.filter(([, code, key]) => browserKeeps(keydown(code, key))
    || emulatorKey(code) === undefined);
  assert.deepEqual(kept, []);
  for (const [code, key] of [["KeyC", "c"], ["KeyY", "z"], ["KeyZ", "y"], ["KeyQ", "a"], ["Digit1", "&"]]) {
    assert.equal(browserKeeps(keydown(code, key, { ctrlKey: true })), false, `Ctrl with ${code} (${key})`);
  }
});

test("the page's emulated PC is the one the calibration measured", () => {
  const calibration = JSON.parse(readFileSync(process.env.CALIBRATION, "utf8"));
  for (const cycles of [240, 1510, 12010]) {
    assert.equal(dosboxConf(cycles), calibration.dosbox_conf.replace("cycles=fixed N", `cycles=fixed ${cycles}`));
  }
});
