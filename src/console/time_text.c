#include "console/time_text.h"

const char DIGIT_PAIRS[] = "00010203040506070809101112131415161718192021222324"
                           "25262728293031323334353637383940414243444546474849"
                           "50515253545556575859606162636465666768697071727374"
                           "75767778798081828384858687888990919293949596979899";

ClockTime rounded_up(const ClockTime* time) {
    ClockTime later = *time;
    if (++later.second == 60) {
        later.second = 0;
        if (++later.minute == 60) {
            later.minute = 0;
            ++later.hour;
        }
    }
    return later;
}

Text read_time_text(void) {
    ClockTime now = pc_get_time();
    Text text;
    const char* hour;
    const char* minute;
    const char* second;
    if (now.hundredths >= 50) now = rounded_up(&now);
    hour = DIGIT_PAIRS + 2 * now.hour;
    minute = DIGIT_PAIRS + 2 * now.minute;
    second = DIGIT_PAIRS + 2 * now.second;
    text.length = TIME_TEXT_LENGTH;
    text.bytes[0] = hour[0];
    text.bytes[1] = hour[1];
    text.bytes[2] = ':';
    text.bytes[3] = minute[0];
    text.bytes[4] = minute[1];
    text.bytes[5] = ':';
    text.bytes[6] = second[0];
    text.bytes[7] = second[1];
    return text;
}
