#include "console/key_poll.h"

#include "console/ways_out.h"
#include "platform/platform.h"

bool input_is_console;
static u8 saved_break_checking;

#define CTRL_BREAK_ENTRY 0x0000  /* what the BIOS stores for Ctrl+Break */
#define ENHANCED_KEY_PREFIX 0xE0 /* grey keys of an enhanced keyboard */

bool is_console_device(u16 info) {
    return (info & PC_DEVICE_IS_CHARACTER) != 0 &&
           (info & (PC_DEVICE_IS_CONSOLE_INPUT | PC_DEVICE_IS_CONSOLE_OUTPUT)) != 0;
}

void setup_key_poll(void) {
    input_is_console = is_console_device(pc_device_info(PC_STANDARD_INPUT));
    saved_break_checking = pc_get_break_checking();
    pc_set_break_checking(0);
}

void restore_break_checking(void) {
    pc_set_break_checking(saved_break_checking);
}

static Text key_text(u16 keystroke) {
    const char character = (char)(keystroke & 0xFF);
    const char scan_code = (char)(keystroke >> 8);
    Text text;
    clear_text(&text);
    if (character == 0 || ((u8)character == ENHANCED_KEY_PREFIX && scan_code != 0)) {
        text.length = 2;
        text.bytes[0] = 0;
        text.bytes[1] = scan_code;
    } else {
        text.length = 1;
        text.bytes[0] = character;
    }
    return text;
}

static Text read_input_key(void) {
    u8 byte = 0;
    Text text;
    switch (pc_read_input_byte(&byte)) {
    case IO_END_OF_INPUT:
        end_program();
    case IO_DEVICE_ERROR:
        raise_failure();
    case IO_DONE:
        break;
    }
    clear_text(&text);
    text.length = 1;
    text.bytes[0] = (char)byte;
    return text;
}

Text poll_key(void) {
    Text none;
    if (!input_is_console) return read_input_key();
    while (pc_key_waiting()) {
        const u16 keystroke = pc_take_key();
        if (keystroke != CTRL_BREAK_ENTRY) return key_text(keystroke);
    }
    clear_text(&none);
    return none;
}
