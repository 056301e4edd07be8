// BARECLK.COM: four one-second counts of bare time-of-day calls (function
// 2Ch), each from one change of the second to the next; one count a line on
// standard output. The yardstick of a counted pass: the call and nothing
// else, not even the rounding.
#include <cstdint>

#include "platform/dos/com_start.h"

namespace {

// Calls of function 2Ch until the second differs from second; how many
// found it unchanged. second becomes the new one. Written out, so that no
// choice of the compiler's counts: four instructions beside the call.
uint32_t calls_while_unchanged(uint8_t& second) {
    uint32_t count = 0xFFFFFFFF;
    uint16_t dx;
    asm volatile("1:\n\t"
                 "incl %[count]\n\t"
                 "movb $0x2C, %%ah\n\t"
                 "int $0x21\n\t"
                 "cmpb %%dh, %b[mark]\n\t"
                 "je 1b"
                 : [count] "+r"(count), "=&d"(dx)
                 : [mark] "q"(second)
                 : "eax", "ecx", "cc");
    second = static_cast<uint8_t>(dx >> 8);
    return count;
}

void write_line(uint32_t count) {
    char line[12];
    int at = sizeof line;
    line[--at] = '\n';
    line[--at] = '\r';
    do {
        line[--at] = static_cast<char>('0' + count % 10);
        count /= 10;
    } while (count != 0);
    const uint16_t length = static_cast<uint16_t>(sizeof line - at);
    uint16_t ax = 0x4000;
    asm volatile("int $0x21"
                 : "+a"(ax)
                 : "b"(uint16_t{1}), "c"(length),
                   "d"(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(line + at)))
                 : "memory", "cc");
}

} // namespace

void com_main() {
    for (int sample = 0; sample < 4; ++sample) {
        uint8_t second = 0xFF; // no second: the first call reads the present one
        calls_while_unchanged(second);
        calls_while_unchanged(second); // to the next change
        write_line(calls_while_unchanged(second));
    }
    asm volatile("int $0x21" : : "a"(uint16_t{0x4C00}));
    __builtin_unreachable();
}
