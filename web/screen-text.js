// The transcript of a run, from the text SPEEDTST.COM left on the screen.
//
// SCRNTEXT.COM gives each row of the screen without its trailing blanks and
// ended by CR LF. Number text ends in one blank, which the screen cannot
// tell from the blanks after it: a line that ends in number text (a count,
// the average, "The Speed is About" and the rating) gets it back. The
// program's other lines ("More than 32", the failure lines) end without one.
const ENDS_IN_NUMBER_TEXT = /(^|About )[ -][0-9.E+-]*[0-9]$/;

export function transcriptOf(screenText) {
  const lines = screenText.split("\r\n").slice(0, -1);
  return lines.map((line) => (ENDS_IN_NUMBER_TEXT.test(line) ? `${line} \r\n` : `${line}\r\n`)).join("");
}
