// BARECLK.COM: four one-second counts of bare time-of-day calls (function
// 2Ch), each from one change of the rounded second to the next, as the
// counted loop of SPEEDTST.COM runs; one count a line on standard output.
#include <cstdint>

#include "platform/dos/com_start.h"

namespace {

// Calls of function 2Ch until the second of the time of day, rounded half
// up (the edge the time text moves on), differs from mark; how many found
// it unchanged. Written out, so that no choice of the compiler's counts.
uint32_t count_calls_while(uint8_t mark) {
    uint32_t count = 0;
    asm volatile("1:\n\t"
                 "movb $0x2C, %%ah\n\t"
                 "int $0x21\n\t"
                 "cmpb $50, %%dl\n\t"
                 "cmc\n\t"
                 "adcb $0, %%dh\n\t" // the second, plus 1 from 50 hundredths on
                 "cmpb %%dh, %b[mark]\n\t"
                 "jne 2f\n\t"
                 "incl %[count]\n\t"
                 "jmp 1b\n"
                 "2:"
                 : [count] "+r"(count)
                 : [mark] "q"(mark)
                 : "eax", "ecx", "edx", "cc");
    return count;
}

uint8_t rounded_second() {
    uint16_t ax = 0x2C00;
    uint16_t cx;
    uint16_t dx;
    asm volatile("int $0x21" : "+a"(ax), "=c"(cx), "=d"(dx) : : "cc");
    return static_cast<uint8_t>((dx >> 8) + ((dx & 0xFF) >= 50));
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
        count_calls_while(rounded_second()); // to the next edge
        write_line(count_calls_while(rounded_second()));
    }
    asm volatile("int $0x21" : : "a"(uint16_t{0x4C00}));
    __builtin_unreachable();
}
