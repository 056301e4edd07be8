#include "console/time_text.h"

#include "platform/platform.h"

static void put_two_digits(char* at, uint8_t value) {
    at[0] = static_cast<char>('0' + value / 10);
    at[1] = static_cast<char>('0' + value % 10);
}

Text read_time_text() {
    const platform::ClockTime now = platform::get_time();
    uint8_t hour = now.hour;
    uint8_t minute = now.minute;
    uint8_t second = now.second;
    if (now.hundredths >= 50) {
        if (++second == 60) {
            second = 0;
            if (++minute == 60) {
                minute = 0;
                ++hour; // reads 24 in the last half second of a day
            }
        }
    }
    Text text;
    text.length = TIME_TEXT_LENGTH;
    put_two_digits(text.bytes, hour);
    text.bytes[2] = ':';
    put_two_digits(text.bytes + 3, minute);
    text.bytes[5] = ':';
    put_two_digits(text.bytes + 6, second);
    return text;
}
