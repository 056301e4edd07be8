// How many rows of the emulated text screen hold text: the rows down to the
// last one with a lit pixel, read from a frame of 80x25 text (8x16 cells).
// The cursor's lines, at the foot of a cell, are left out.

const WIDTH = 640;
const HEIGHT = 400;
const CELL_HEIGHT = 16;
const GLYPH_LINES = 13; // the cursor blinks on lines 14 and 15 of a cell
const LIT = 96;

function rowHasText(pixels, row) {
  const first = row * CELL_HEIGHT * WIDTH * 4;
  const end = first + GLYPH_LINES * WIDTH * 4;
  for (let at = first; at < end; at += 4) {
    if (pixels[at] > LIT || pixels[at + 1] > LIT || pixels[at + 2] > LIT) return true;
  }
  return false;
}

// null for a frame of another size (not the text screen).
export function screenRowsInUse(image) {
  if (image.width !== WIDTH || image.height !== HEIGHT) return null;
  for (let row = HEIGHT / CELL_HEIGHT; row > 0; row -= 1) {
    if (rowHasText(image.data, row - 1)) return row;
  }
  return 0;
}
