#include "speedtest/driver.h"

#include "console/console.h"
#include "console/ways_out.h"
#include "platform/platform.h"
#include "speedtest/failure_trap.h"
#include "speedtest/pass_count.h"
#include "speedtest/rating.h"
#include "speedtest/single_arithmetic.h"

uint32_t poll_count;
Single samples_taken;
Single sample_sum;
Single rating;
Text mark_time;
Text last_key;
Single SampleTable[SAMPLE_TABLE_SLOTS];
BandLimitTable BandLimits;

static void start_variables() {
    poll_count = 0;
    samples_taken = 0;
    sample_sum = 0;
    rating = 0;
    mark_time = Text{};
    last_key = Text{};
    for (Single& slot : SampleTable) slot = 0;
    BandLimits = BandLimitTable{};
}

// L2, L15 and the order of L16 before L17 are the table's own.
void set_band_limits() {
    BandLimits.L1 = 133;
    BandLimits.L2 = 265.5f;
    BandLimits.L3 = 399;
    BandLimits.L4 = 532;
    BandLimits.L5 = 665;
    BandLimits.L6 = 798;
    BandLimits.L7 = 931;
    BandLimits.L8 = 1064;
    BandLimits.L9 = 1330;
    BandLimits.L10 = 1463;
    BandLimits.L11 = 1596;
    BandLimits.L12 = 1729;
    BandLimits.L13 = 1862;
    BandLimits.L14 = 1995;
    BandLimits.L15 = 2124;
    BandLimits.L16 = 4248;
    BandLimits.L17 = 2394;
}

void wait_for_second_edge() {
    do {
        last_key = poll_key();
    } while (texts_equal(read_time_text(), mark_time));
}

// The measured loop: one time-text read, one comparison, one addition. The
// count is kept in a register, and in an integer: a Single's addition costs
// more than the comparison on a PC without a coprocessor. The mark is a
// copy that no clock call can change, so it can stay in registers too.
void count_one_second() {
    const Text mark = mark_time;
    uint32_t count = poll_count;
    while (texts_equal(read_time_text(), mark)) count = one_pass_more(count);
    poll_count = count;
}

void record_sample() {
    Single& slot = SampleTable[single_to_whole(samples_taken)];
    slot = count_as_single(poll_count);
    print_number_line(slot);
    poll_count = 0;
}

void average_samples() {
    const Single limit = samples_taken;
    for (Single index = 1; index <= limit; index = single_add(index, 1))
        sample_sum = single_add(SampleTable[single_to_whole(index)], sample_sum);
    sample_sum = single_divide(sample_sum, samples_taken);
}

void run_measurement() {
    start_variables();
    clear_screen();
    set_band_limits();
    install_failure_trap(failure_handler);

    do {
        mark_time = read_time_text();
        wait_for_second_edge();
        mark_time = read_time_text();
        count_one_second();
        samples_taken = single_add(samples_taken, 1);
        record_sample();
    } while (!(samples_taken == SAMPLES_PER_RUN));

    average_samples();
    print_number_line(sample_sum);
    rate_speed();
    report_rating();
    end_program();
}

// Writes nothing more and waits for no key. The vectors go back first: DOS
// may act on a noted break as soon as its checking is back on.
void end_program() {
    restore_failure_interrupts();
    restore_break_checking();
    platform::terminate(0);
}
