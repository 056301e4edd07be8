// Writes to standard output (handle 1) through DOS, for the page's helper
// programs, whose output the page reads from a file.
#pragma once

#include <cstdint>

namespace page {

inline void write_output(const void* bytes, uint16_t count) {
    uint16_t ax = 0x4000;
    asm volatile("int $0x21"
                 : "+a"(ax)
                 : "b"(uint16_t{1}), "c"(count),
                   "d"(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(bytes)))
                 : "memory", "cc");
}

[[noreturn]] inline void end_program() {
    asm volatile("int $0x21" : : "a"(uint16_t{0x4C00}));
    __builtin_unreachable();
}

} // namespace page
