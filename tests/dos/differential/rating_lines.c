/* The rating and its lines at every edge of every rule: each bound (a
   limit plus its margin) and each upper limit, a unit of the last place
   either side, and the quarters around it, as averages of four counts
   fall. One line an average: its bits, then the lines the rating writes. */
#include "console/console.h"
#include "console/number_text.h"
#include "console/ways_out.h"
#include "lines.h"
#include "platform/platform.h"
#include "speedtest/driver.h"
#include "speedtest/failure_trap.h"
#include "speedtest/pass_count.h"
#include "speedtest/rating.h"
#include "speedtest/single_arithmetic.h"

#define QUARTERS_EITHER_SIDE 6

/* --- The console, into the lines ------------------------------------------- */

void print_text(const char* bytes, u8 length) {
    put_bytes(bytes, (u16)length);
}

void print_text_line(const char* bytes, u8 length) {
    put_bytes(bytes, (u16)length);
    put_bytes(" / ", (u16)3);
}

void print_number_line(Single value) {
    Text text;
    text = make_number_text(value);
    put_bytes(text.bytes, (u16)text.length);
    put_bytes(" / ", (u16)3);
}

void raise_failure(void) {
    put_word("failure");
    put_line_end();
    end_lines();
}

/* --- What the rest of the driver calls, never called here ---------------------- */

void clear_screen(void) {}
u32 count_passes(const Text* mark, u32 count) {
    (void)mark;
    return count;
}
void failure_handler(void) {
    end_lines();
}
void install_failure_trap(void (*handler)(void)) {
    (void)handler;
}
void restore_break_checking(void) {}
void restore_failure_interrupts(void) {}
Text poll_key(void) {
    Text key;
    clear_text(&key);
    return key;
}
Text read_time_text(void) {
    return poll_key();
}

/* --- The lines ------------------------------------------------------------------- */

static void rate(Single average) {
    put_hex(average);
    put_bytes(" ", (u16)1);
    sample_sum = average;
    rating = 0;
    rate_speed();
    report_rating();
    put_line_end();
}

static void around(Single edge) {
    const Single four = single_of_whole(4);
    int quarters;
    rate(edge - (u32)1);
    rate(edge + (u32)1);
    for (quarters = -QUARTERS_EITHER_SIDE; quarters <= QUARTERS_EITHER_SIDE; ++quarters)
        rate(single_add(edge, single_divide(single_of_whole((i16)quarters), four)));
}

void write_lines(void) {
    int i;
    set_band_limits();
    for (i = 0; i < RATING_RULE_COUNT; ++i) {
        const RatingRule* rule = &RATING_RULES[i];
        around(pc_single_add(*rule->lower_limit, single_of_whole(rule->margin)));
        if (rule->upper_limit != 0) around(*rule->upper_limit);
    }
}
