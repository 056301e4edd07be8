// The keyboard: key-down events of the console input buffer, one keystroke
// per take, never waiting.
#include "console.h"
#include "platform/platform.h"

namespace {

uint16_t repeated_keystroke = 0;
WORD repeats_left = 0; // a held key's event stands for several keystrokes

// Shift, Ctrl, Alt and the lock keys make no keystroke of their own on a PC.
bool is_modifier(WORD key) {
    switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
        return true;
    default:
        return false;
    }
}

bool is_keystroke(const INPUT_RECORD& record) {
    return record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
           !is_modifier(record.Event.KeyEvent.wVirtualKeyCode);
}

// Character in the low byte, scan code in the high; a key without a
// character is an extended key. Ctrl+Break is the BIOS's empty entry.
uint16_t keystroke_of(const KEY_EVENT_RECORD& key) {
    if (key.wVirtualKeyCode == VK_CANCEL) return 0x0000;
    const uint16_t scan_code = static_cast<uint16_t>((key.wVirtualScanCode & 0xFF) << 8);
    return static_cast<uint16_t>(scan_code | static_cast<uint8_t>(key.uChar.AsciiChar));
}

// Drops the events before the next keystroke; true when one is waiting.
bool next_keystroke_waiting(HANDLE input) {
    INPUT_RECORD record{};
    DWORD count = 0;
    while (PeekConsoleInputA(input, &record, 1, &count) && count == 1) {
        if (is_keystroke(record)) return true;
        ReadConsoleInputA(input, &record, 1, &count);
    }
    return false;
}

} // namespace

bool pc_key_waiting() {
    if (repeats_left != 0) return true;
    const HANDLE input = win32_console::keyboard();
    return input != nullptr && next_keystroke_waiting(input);
}

uint16_t pc_take_key() {
    if (repeats_left != 0) {
        --repeats_left;
        return repeated_keystroke;
    }
    const HANDLE input = win32_console::keyboard();
    if (input == nullptr || !next_keystroke_waiting(input)) return 0x0000;
    INPUT_RECORD record{};
    DWORD count = 0;
    ReadConsoleInputA(input, &record, 1, &count);
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    repeated_keystroke = keystroke_of(key);
    repeats_left = key.wRepeatCount > 1 ? static_cast<WORD>(key.wRepeatCount - 1) : 0;
    return repeated_keystroke;
}

// Break checking is the console's Ctrl+C and Ctrl+Break handling.
uint8_t pc_get_break_checking() {
    return 1;
}

void pc_set_break_checking(uint8_t checking) {
    if (checking)
        win32_console::restore();
    else
        win32_console::enter_run_mode();
}
