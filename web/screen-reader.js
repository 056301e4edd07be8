// The text of the emulated screen, read from its frames while the program
// runs: each 8x16 cell of a 640x400 frame (80x25 text) matched against the
// font the screen is drawn with, which GLYPHS.COM gives. The cursor, a
// blinking line across the foot of a cell, is told apart from the glyph
// under it.

const WIDTH = 640;
const HEIGHT = 400;
const COLUMNS = 80;
const ROWS = 25;
const CELL_WIDTH = 8;
const CELL_HEIGHT = 16;
const GLYPH_LINES = 13; // the cursor blinks on the lines below these
const LIT = 96;
const UNKNOWN = "\ufffd";

export const FONT_SIZE = 256 * CELL_HEIGHT;

export function isTextFrame(image) {
  return image.width === WIDTH && image.height === HEIGHT;
}

// One cell's pixel lines, a byte each, the leftmost pixel in the top bit.
function cellLines(pixels, row, column) {
  const lines = new Uint8Array(CELL_HEIGHT);
  for (let line = 0; line < CELL_HEIGHT; line += 1) {
    let at = ((row * CELL_HEIGHT + line) * WIDTH + column * CELL_WIDTH) * 4;
    let bits = 0;
    for (let x = 0; x < CELL_WIDTH; x += 1, at += 4) {
      const lit = pixels[at] > LIT || pixels[at + 1] > LIT || pixels[at + 2] > LIT;
      bits = (bits << 1) | (lit ? 1 : 0);
    }
    lines[line] = bits;
  }
  return lines;
}

const glyphKey = (lines) => String.fromCharCode(...lines.subarray(0, GLYPH_LINES));
const sameFoot = (a, b) => a.subarray(GLYPH_LINES).every((bits, line) => bits === b[GLYPH_LINES + line]);

// True when no cell shows a glyph (the cursor aside): the screen just cleared.
export function showsNoText(image) {
  for (let row = 0; row < ROWS; row += 1) {
    for (let column = 0; column < COLUMNS; column += 1) {
      if (cellLines(image.data, row, column).subarray(0, GLYPH_LINES).some((bits) => bits !== 0)) return false;
    }
  }
  return true;
}

export class ScreenReader {
  // font: FONT_SIZE bytes, as GLYPHS.COM writes them.
  constructor(font) {
    this.glyphs = new Map();
    // Printable ASCII first: a glyph that other codes draw alike reads as it.
    const codes = Array.from({ length: 256 }, (_, code) => (code + 32) % 256);
    for (const code of codes) {
      const lines = font.subarray(code * CELL_HEIGHT, (code + 1) * CELL_HEIGHT);
      const key = glyphKey(lines);
      if (this.glyphs.has(key)) continue;
      const character = code >= 32 && code < 127 ? String.fromCharCode(code) : UNKNOWN;
      this.glyphs.set(key, { character, lines });
    }
  }

  // The rows of the screen, each without its trailing blanks, and where the
  // cursor shows ([row, column]), or null when it is blinked off.
  read(image) {
    const rows = [];
    let cursor = null;
    for (let row = 0; row < ROWS; row += 1) {
      let text = "";
      for (let column = 0; column < COLUMNS; column += 1) {
        const lines = cellLines(image.data, row, column);
        const glyph = this.glyphs.get(glyphKey(lines));
        text += glyph ? glyph.character : UNKNOWN;
        if (glyph && !sameFoot(lines, glyph.lines)) cursor = [row, column];
      }
      rows.push(text.trimEnd());
    }
    return { rows, cursor };
  }
}

// The lines the program has written, each given once, in order, when it
// is done. A frame is drawn row by row while the program runs, so a row
// may show an older state than the rows below it: a line is done once a
// frame has shown a later row with text, or the cursor below it, and its
// text is taken from a frame after that one.
export class WrittenLines {
  constructor(onLine) {
    this.onLine = onLine;
    this.count = 0;
    this.done = 0; // lines known to be done from the frames so far
  }

  see({ rows, cursor }) {
    while (this.count < this.done && rows[this.count] !== "") this.give(rows[this.count]);
    let used = rows.length;
    while (used > 0 && rows[used - 1] === "") used -= 1;
    const cursorRow = cursor ? cursor[0] : -1;
    this.done = Math.max(this.done, used - 1, Math.min(used, cursorRow));
  }

  // The run has ended: the lines not given yet, from its transcript.
  finish(lines) {
    while (this.count < lines.length) this.give(lines[this.count].trimEnd());
  }

  give(line) {
    this.onLine(line, this.count);
    this.count += 1;
  }
}
