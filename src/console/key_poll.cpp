#include "console/key_poll.h"

#include "console/ways_out.h"
#include "platform/platform.h"

bool input_is_console;
static uint8_t saved_break_checking;

constexpr uint16_t CTRL_BREAK_ENTRY = 0x0000; // what the BIOS stores for Ctrl+Break
constexpr uint8_t ENHANCED_KEY_PREFIX = 0xE0; // grey keys of an enhanced keyboard

void setup_key_poll() {
    input_is_console = platform::is_console_device(platform::device_info(platform::STANDARD_INPUT));
    saved_break_checking = platform::get_break_checking();
    platform::set_break_checking(0);
}

void restore_break_checking() {
    platform::set_break_checking(saved_break_checking);
}

static Text key_text(uint16_t keystroke) {
    const char character = static_cast<char>(keystroke & 0xFF);
    const char scan_code = static_cast<char>(keystroke >> 8);
    Text text{};
    if (character == 0 ||
        (static_cast<uint8_t>(character) == ENHANCED_KEY_PREFIX && scan_code != 0)) {
        text.length = 2;
        text.bytes[0] = 0;
        text.bytes[1] = scan_code;
    } else {
        text.length = 1;
        text.bytes[0] = character;
    }
    return text;
}

static Text read_input_key() {
    uint8_t byte = 0;
    switch (platform::read_input_byte(byte)) {
    case platform::IoStatus::end_of_input:
        end_program();
    case platform::IoStatus::device_error:
        raise_failure();
    case platform::IoStatus::done:
        break;
    }
    Text text{};
    text.length = 1;
    text.bytes[0] = static_cast<char>(byte);
    return text;
}

Text poll_key() {
    if (!input_is_console) return read_input_key();
    while (platform::key_waiting()) {
        const uint16_t keystroke = platform::take_key();
        if (keystroke != CTRL_BREAK_ENTRY) return key_text(keystroke);
    }
    return Text{};
}
