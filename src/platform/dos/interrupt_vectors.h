// Interrupt vectors through DOS functions 35h (get) and 25h (set).
#pragma once

#include <cstdint>

namespace dos {

struct FarAddress {
    uint16_t offset;
    uint16_t segment;
};

inline FarAddress get_vector(uint8_t number) {
    uint16_t ax = static_cast<uint16_t>(0x3500 | number);
    uint16_t offset;
    uint16_t segment;
    asm volatile("pushw %%es\n\t"
                 "int $0x21\n\t"
                 "movw %%es, %%dx\n\t"
                 "popw %%es"
                 : "+a"(ax), "=b"(offset), "=d"(segment)
                 :
                 : "cc");
    return FarAddress{offset, segment};
}

inline void set_vector(uint8_t number, FarAddress handler) {
    uint16_t ax = static_cast<uint16_t>(0x2500 | number);
    asm volatile("pushw %%ds\n\t"
                 "movw %%cx, %%ds\n\t"
                 "int $0x21\n\t"
                 "popw %%ds"
                 : "+a"(ax)
                 : "c"(handler.segment), "d"(handler.offset)
                 : "cc");
}

// A handler in this program: its offset in the program's one segment.
inline FarAddress own_address(void (*handler)()) {
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return FarAddress{static_cast<uint16_t>(reinterpret_cast<uintptr_t>(handler)), segment};
}

} // namespace dos
