#include "platform/dos/break_keys.h"

#include <cstdint>

#include "platform/dos/far_memory.h"
#include "platform/dos/interrupt_vectors.h"

extern "C" void dos_break_entry();

asm(".text\n"
    "dos_break_entry:\n\t"
    "iretw\n"); // for 23h: go on with the program

namespace {

constexpr uint8_t CTRL_BREAK = 0x1B;
constexpr uint8_t CTRL_C = 0x23;
constexpr uint16_t CTRL_BREAK_ENTRY = 0x0000;
constexpr uint8_t CTRL_C_CHARACTER = 0x03;

// The BIOS keyboard buffer: a ring of words between the offsets held at
// 80h and 82h of the BIOS data area, read at the head (1Ah) and written at
// the tail (1Ch).
constexpr uint16_t BUFFER_HEAD = 0x1A;
constexpr uint16_t BUFFER_TAIL = 0x1C;
constexpr uint16_t BUFFER_START = 0x80;
constexpr uint16_t BUFFER_END = 0x82;

dos::FarAddress saved_ctrl_break;

bool is_break_keystroke(uint16_t keystroke) {
    return keystroke == CTRL_BREAK_ENTRY || (keystroke & 0xFF) == CTRL_C_CHARACTER;
}

// With interrupts off, so that no key comes in while the ring is rewritten.
void drop_break_keystrokes() {
    using dos::BIOS_DATA_SEGMENT;
    uint16_t flags;
    asm volatile("pushfw\n\tpopw %0\n\tcli" : "=r"(flags) : : "memory");
    const uint16_t start = dos::peek_word(BIOS_DATA_SEGMENT, BUFFER_START);
    const uint16_t end = dos::peek_word(BIOS_DATA_SEGMENT, BUFFER_END);
    const uint16_t tail = dos::peek_word(BIOS_DATA_SEGMENT, BUFFER_TAIL);
    auto next = [start, end](uint16_t at) {
        return static_cast<uint16_t>(at + 2 == end ? start : at + 2);
    };
    uint16_t kept = dos::peek_word(BIOS_DATA_SEGMENT, BUFFER_HEAD);
    for (uint16_t at = kept; at != tail; at = next(at)) {
        const uint16_t keystroke = dos::peek_word(BIOS_DATA_SEGMENT, at);
        if (is_break_keystroke(keystroke)) continue;
        dos::poke_word(BIOS_DATA_SEGMENT, kept, keystroke);
        kept = next(kept);
    }
    dos::poke_word(BIOS_DATA_SEGMENT, BUFFER_TAIL, kept);
    asm volatile("pushw %0\n\tpopfw" : : "r"(flags) : "memory", "cc");
}

} // namespace

namespace dos {

void take_break_keys() {
    saved_ctrl_break = get_vector(CTRL_BREAK);
    set_vector(CTRL_BREAK, own_address(dos_break_entry));
    set_vector(CTRL_C, own_address(dos_break_entry));
}

void give_back_break_keys() {
    set_vector(CTRL_BREAK, saved_ctrl_break);
    drop_break_keystrokes();
}

} // namespace dos
