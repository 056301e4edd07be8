// The emulator's key numbers for the keys of a PC keyboard, by KeyboardEvent.code.
const NAMED = {
  Escape: 256, Enter: 257, Tab: 258, Backspace: 259, Insert: 260, Delete: 261,
  ArrowRight: 262, ArrowLeft: 263, ArrowDown: 264, ArrowUp: 265,
  PageUp: 266, PageDown: 267, Home: 268, End: 269,
  CapsLock: 280, ScrollLock: 281, NumLock: 282, PrintScreen: 283, Pause: 284,
  Space: 32, Quote: 39, Comma: 44, Minus: 45, Period: 46, Slash: 47,
  Semicolon: 59, Equal: 61, BracketLeft: 91, Backslash: 92, BracketRight: 93,
  Backquote: 96, IntlBackslash: 162,
  NumpadDecimal: 330, NumpadDivide: 331, NumpadMultiply: 332, NumpadSubtract: 333,
  NumpadAdd: 334, NumpadEnter: 335,
  ShiftLeft: 340, ControlLeft: 341, AltLeft: 342,
  ShiftRight: 344, ControlRight: 345, AltRight: 346,
};

export function emulatorKey(code) {
  if (code in NAMED) return NAMED[code];
  let match = /^Key([A-Z])$/.exec(code);
  if (match) return match[1].charCodeAt(0);
  match = /^Digit([0-9])$/.exec(code);
  if (match) return match[1].charCodeAt(0);
  match = /^F([0-9]{1,2})$/.exec(code);
  if (match && match[1] >= 1 && match[1] <= 12) return 289 + Number(match[1]);
  match = /^Numpad([0-9])$/.exec(code);
  if (match) return 320 + Number(match[1]);
  return undefined;
}

// Keys the browser keeps while the emulated screen has focus: Tab moves on
// from the screen; zoom, find, the address bar, full screen, reload, back,
// forward and the developer tools stay the browser's. Every other key the
// PC has goes to the PC. With Control, a key is the browser's by the
// character it gives on the user's layout (event.key: "+" is on another key
// in German, "f" on another in Dvorak) and by its place on a US keyboard
// (event.code), as browsers take their own keys both ways.
const WITH_CONTROL_KEYS = new Set(["+", "-", "=", "0", "f", "g", "l", "r"]);
const WITH_CONTROL = new Set([
  "Equal", "Minus", "Digit0", "NumpadAdd", "NumpadSubtract", "Numpad0", // zoom
  "KeyF", "KeyG", // find
  "KeyL", // the address bar
  "KeyR", // reload
]);
const WITH_CONTROL_SHIFT = new Set(["KeyI", "KeyJ", "KeyC"]); // the developer tools
const ALONE = new Set(["Tab", "F3", "F6", "F11"]); // find again, the address bar, full screen

export function browserKeeps(event) {
  if (ALONE.has(event.code)) return true;
  if (event.altKey && ["ArrowLeft", "ArrowRight", "KeyD"].includes(event.code)) return true;
  if (event.metaKey) return true;
  if (!event.ctrlKey) return false;
  if (WITH_CONTROL_KEYS.has(String(event.key).toLowerCase())) return true;
  return WITH_CONTROL.has(event.code) || (event.shiftKey && WITH_CONTROL_SHIFT.has(event.code));
}
