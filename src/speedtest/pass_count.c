#include "speedtest/pass_count.h"

#include "console/time_text.h"
#include "platform/platform.h"

/* The minute with the colons on either side: four bytes compared at once. */
static const char COLON_MINUTES[] = ":00::01::02::03::04::05::06::07::08::09:"
                                    ":10::11::12::13::14::15::16::17::18::19:"
                                    ":20::21::22::23::24::25::26::27::28::29:"
                                    ":30::31::32::33::34::35::36::37::38::39:"
                                    ":40::41::42::43::44::45::46::47::48::49:"
                                    ":50::51::52::53::54::55::56::57::58::59:";

u32 one_pass_more(u32 count) {
    return count + (count < PASS_COUNT_CEILING);
}

/* The time text is built here as read_time_text builds it, in the loop
   itself, and compared piece by piece as it is built: a call and a
   returned text would cost more than the comparison. The mark is a copy
   that no clock call can change, so it can stay in registers. The count is
   kept in an integer: a Single's addition costs more than the comparison
   on a PC without a coprocessor. */
u32 count_passes(const Text* mark, u32 count) {
    const Text kept = *mark;
    for (;;) {
        ClockTime time = pc_get_time();
        const char* hour;
        const char* minute;
        const char* second;
        if (time.hundredths >= 50) {
            const ClockTime read = time;
            time = rounded_up(&read);
        }
        hour = DIGIT_PAIRS + 2 * time.hour;
        minute = COLON_MINUTES + 4 * time.minute;
        second = DIGIT_PAIRS + 2 * time.second;
        if (kept.length != TIME_TEXT_LENGTH || hour[0] != kept.bytes[0] ||
            hour[1] != kept.bytes[1] || minute[0] != kept.bytes[2] || minute[1] != kept.bytes[3] ||
            minute[2] != kept.bytes[4] || minute[3] != kept.bytes[5] ||
            second[0] != kept.bytes[6] || second[1] != kept.bytes[7])
            return count;
        count = one_pass_more(count);
    }
}
