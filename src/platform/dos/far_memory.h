// Reads and writes of memory outside the program's own segment: the BIOS
// data area and the text video buffer. ES is borrowed and put back, because
// the compiled code takes ES to equal DS.
#pragma once

#include <cstdint>

namespace dos {

constexpr uint16_t BIOS_DATA_SEGMENT = 0x0040;

inline uint8_t peek_byte(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile("pushw %%es\n\t"
                 "movw %%cx, %%es\n\t"
                 "movb %%es:(%%bx), %%al\n\t"
                 "popw %%es"
                 : "=a"(value)
                 : "c"(segment), "b"(offset));
    return value;
}

inline uint16_t peek_word(uint16_t segment, uint16_t offset) {
    uint16_t value;
    asm volatile("pushw %%es\n\t"
                 "movw %%cx, %%es\n\t"
                 "movw %%es:(%%bx), %%ax\n\t"
                 "popw %%es"
                 : "=a"(value)
                 : "c"(segment), "b"(offset));
    return value;
}

inline void poke_word(uint16_t segment, uint16_t offset, uint16_t value) {
    asm volatile("pushw %%es\n\t"
                 "movw %%cx, %%es\n\t"
                 "movw %%ax, %%es:(%%bx)\n\t"
                 "popw %%es"
                 :
                 : "c"(segment), "b"(offset), "a"(value)
                 : "memory");
}

} // namespace dos
