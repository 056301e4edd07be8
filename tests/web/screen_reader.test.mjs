// The page's reading of the emulated screen, on frames made here: each cell
// matched against the font, the cursor told from the glyph, and the lines
// given once each, whole, however the frame was drawn.
// PAGE_SITE: the folder that holds the page.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";

// A module of the page (it imports nothing), as the browser takes it.
const source = readFileSync(`${process.env.PAGE_SITE}/screen-reader.js`, "utf8");
const { ScreenReader, WrittenLines, showsNoText } = await import(
  `data:text/javascript,${encodeURIComponent(source)}`);

// A font in which each printable character has glyph lines of its own; the
// blank, code 0 and 255 draw alike.
const font = new Uint8Array(256 * 16);
for (let code = 33; code < 127; code += 1) {
  font.set([0, code, code ^ 0xff, 0x18, 0, 0, code, 0, 0, 0x42, 0, 0, 0], code * 16);
}
font.set([0, 0, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x30, 0x30, 0x20, 0], "p".charCodeAt(0) * 16);

// A 640x400 frame of 80x25 cells that shows rows of text, and the cursor
// (lines 13 and 14 of its cell lit) at [row, column], if given.
function frame(rows, cursor = null) {
  const data = new Uint8ClampedArray(640 * 400 * 4);
  const light = (row, column, line, bits) => {
    for (let x = 0; x < 8; x += 1) {
      if (bits & (0x80 >> x)) data.fill(170, ((row * 16 + line) * 640 + column * 8 + x) * 4, ((row * 16 + line) * 640 + column * 8 + x) * 4 + 3);
    }
  };
  rows.forEach((text, row) => [...text].forEach((character, column) => {
    font.subarray(character.charCodeAt(0) * 16, character.charCodeAt(0) * 16 + 16)
      .forEach((bits, line) => light(row, column, line, bits));
  }));
  if (cursor) [13, 14].forEach((line) => light(cursor[0], cursor[1], line, 0xff));
  return { width: 640, height: 400, data };
}

test("the rows as text, the cursor beside a glyph that reaches its lines", () => {
  const reader = new ScreenReader(font);
  const seen = reader.read(frame([" 3766 ", "", "The Speed is About  18"], [2, 22]));
  assert.deepEqual(seen.rows.slice(0, 4), [" 3766", "", "The Speed is About  18", ""]);
  assert.deepEqual(seen.cursor, [2, 22]);
  assert.deepEqual(reader.read(frame(["p"], [0, 0])).cursor, [0, 0]);
  assert.equal(reader.read(frame(["p"])).cursor, null);
  assert.ok(showsNoText(frame([], [0, 0])));
  assert.ok(!showsNoText(frame(["."])));
});

// Frames in order, each as [rows, cursor]; the lines given after each.
const CASES = [
  ["a line is given once a later frame has shown the cursor below it",
    [[[" 3766"], [0, 6]], [[" 3766"], [1, 0]], [[" 3766"], null], [[" 3766"], [1, 0]]],
    [[], [], [" 3766"], [" 3766"]]],
  ["a line being written is not given",
    [[[" 37"], [0, 3]], [[" 3766"], [0, 5]], [[" 3766"], null]],
    [[], [], []]],
  ["a row drawn before the line below it was written is not taken as done",
    [[[" 3766", " 37"], null], [[" 3766", "", "More than 32"], null], [[" 3766", " 3766.5", "More than 32"], null]],
    [[], [" 3766"], [" 3766", " 3766.5"]]],
];

for (const [name, frames, given] of CASES) {
  test(name, () => {
    const reader = new ScreenReader(font);
    const lines = [];
    const written = new WrittenLines((line, index) => lines.push([index, line]));
    frames.forEach(([rows, cursor], at) => {
      written.see(reader.read(frame(rows, cursor)));
      assert.deepEqual(lines.map(([, line]) => line), given[at], `after frame ${at + 1}`);
    });
    written.finish([" 3766 ", " 3766.5 ", "More than 32", "The Speed is About  100 "]);
    assert.deepEqual(lines, [[0, " 3766"], [1, " 3766.5"], [2, "More than 32"], [3, "The Speed is About  100"]]);
  });
}
