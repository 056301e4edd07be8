#include "console/time_text.h"

const char DIGIT_PAIRS[] = "00010203040506070809101112131415161718192021222324"
                           "25262728293031323334353637383940414243444546474849"
                           "50515253545556575859606162636465666768697071727374"
                           "75767778798081828384858687888990919293949596979899";
const char COLON_MINUTES[] = ":00::01::02::03::04::05::06::07::08::09:"
                             ":10::11::12::13::14::15::16::17::18::19:"
                             ":20::21::22::23::24::25::26::27::28::29:"
                             ":30::31::32::33::34::35::36::37::38::39:"
                             ":40::41::42::43::44::45::46::47::48::49:"
                             ":50::51::52::53::54::55::56::57::58::59:";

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
    minute = COLON_MINUTES + 4 * now.minute;
    second = DIGIT_PAIRS + 2 * now.second;
    text.length = TIME_TEXT_LENGTH;
    text.bytes[0] = hour[0];
    text.bytes[1] = hour[1];
    text.bytes[2] = minute[0];
    text.bytes[3] = minute[1];
    text.bytes[4] = minute[2];
    text.bytes[5] = minute[3];
    text.bytes[6] = second[0];
    text.bytes[7] = second[1];
    return text;
}
