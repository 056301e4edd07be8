// The keyboard through the BIOS (interrupt 16h), with the enhanced
// functions where the BIOS reports an enhanced keyboard.
#include <cstdint>

#include "platform/dos/far_memory.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t KEYBOARD_FLAGS_BYTE = 0x96;
constexpr uint8_t ENHANCED_KEYBOARD = 0x10;

bool enhanced_keyboard() {
    return dos::peek_byte(dos::BIOS_DATA_SEGMENT, KEYBOARD_FLAGS_BYTE) & ENHANCED_KEYBOARD;
}

} // namespace

bool pc_key_waiting() {
    uint16_t ax = enhanced_keyboard() ? 0x1100 : 0x0100;
    bool none;
    asm volatile("int $0x16" : "+a"(ax), "=@ccz"(none));
    return !none;
}

uint16_t pc_take_key() {
    uint16_t ax = enhanced_keyboard() ? 0x1000 : 0x0000;
    asm volatile("int $0x16" : "+a"(ax) : : "cc");
    return ax;
}
