// The time of day as the text HH:MM:SS, rounded half up to a whole second.
#pragma once

#include <cstdint>

#include "console/text.h"
#include "platform/platform.h"

constexpr uint8_t TIME_TEXT_LENGTH = 8;

// The text is looked up, not divided out: a division costs more on the PCs
// the program was made for. The hour and the second are two digits; the
// minute, with the colons on either side, four bytes.
extern const char DIGIT_PAIRS[];
extern const char COLON_MINUTES[];

// The time of day one second on, from 50 hundredths: the hour reads 24 in
// the last half second of a day.
platform::ClockTime rounded_up(platform::ClockTime time);

// Asks the clock anew on every call. Inline, so that the counted loop keeps
// the text in registers, in the pieces that texts_equal compares.
inline Text read_time_text() {
    platform::ClockTime now = platform::get_time();
    if (__builtin_expect(now.hundredths >= 50, 0)) now = rounded_up(now);
    Text text;
    text.length = TIME_TEXT_LENGTH;
    __builtin_memcpy(text.bytes, DIGIT_PAIRS + 2 * now.hour, 2);
    __builtin_memcpy(text.bytes + 2, COLON_MINUTES + 4 * now.minute, 4);
    __builtin_memcpy(text.bytes + 6, DIGIT_PAIRS + 2 * now.second, 2);
    return text;
}
