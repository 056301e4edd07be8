// The time of day: DOS function 2Ch. In a file of its own, so that a test
// program can link the speed test with a clock of its own instead.
#include <cstdint>

#include "platform/platform.h"

// Packed by the asm into the order of ClockTime's fields: every pass of the
// count reads the clock, so the fewer moves the better.
ClockTime pc_get_time() {
    uint32_t packed;
    asm volatile("movb $0x2C, %%ah\n\t"
                 "int $0x21\n\t"
                 "xchgb %%ch, %%cl\n\t" // CL the hour, CH the minute
                 "xchgb %%dh, %%dl\n\t" // DL the second, DH the hundredths
                 "shll $16, %%edx\n\t"
                 "movw %%cx, %%dx"
                 : "=d"(packed)
                 :
                 : "eax", "ecx", "cc");
    static_assert(sizeof(ClockTime) == sizeof packed && __builtin_offsetof(ClockTime, hour) == 0 &&
                      __builtin_offsetof(ClockTime, hundredths) == 3,
                  "the fields in the order of the packed bytes");
    ClockTime time;
    __builtin_memcpy(&time, &packed, sizeof time);
    return time;
}
