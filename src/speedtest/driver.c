/*
 * Times a PC by how many clock reads it completes within one second, sampled four times.
 * run_measurement sets the order: variables cleared, limits loaded, trap armed, then for each
 * sample an edge awaited, a second counted and the count stored, and last the average, the rating
 * and the end of the program. The steps take no arguments from it but share the variables defined
 * here, so each relies on what the one before left in them.
 */
#include "speedtest/driver.h"

#include "console/console.h"
#include "console/ways_out.h"
#include "platform/platform.h"
#include "speedtest/failure_trap.h"
#include "speedtest/pass_count.h"
#include "speedtest/rating.h"
#include "speedtest/single_arithmetic.h"

u32 poll_count;
Single samples_taken;
Single sample_sum;
Single rating;
Text mark_time;
Text last_key;
Single SampleTable[SAMPLE_TABLE_SLOTS];
BandLimitTable BandLimits;

static BandLimitTable no_band_limits; /* every limit 0 */

static void start_variables(void) {
    int slot;
    poll_count = 0;
    samples_taken = 0;
    sample_sum = 0;
    rating = 0;
    clear_text(&mark_time);
    clear_text(&last_key);
    for (slot = 0; slot < SAMPLE_TABLE_SLOTS; ++slot) SampleTable[slot] = 0;
    BandLimits = no_band_limits;
}

/* L1 to L17 as Singles; L2, L15 and L16 above L17 are the table's own.
   One copy is a far smaller program in bcc than seventeen conversions. */
static const BandLimitTable BAND_LIMIT_VALUES = {
    (Single)0x43050000L, /* 133 */
    (Single)0x4384C000L, /* 265.5 */
    (Single)0x43C78000L, /* 399 */
    (Single)0x44050000L, /* 532 */
    (Single)0x44264000L, /* 665 */
    (Single)0x44478000L, /* 798 */
    (Single)0x4468C000L, /* 931 */
    (Single)0x44850000L, /* 1064 */
    (Single)0x44A64000L, /* 1330 */
    (Single)0x44B6E000L, /* 1463 */
    (Single)0x44C78000L, /* 1596 */
    (Single)0x44D82000L, /* 1729 */
    (Single)0x44E8C000L, /* 1862 */
    (Single)0x44F96000L, /* 1995 */
    (Single)0x4504C000L, /* 2124 */
    (Single)0x4584C000L, /* 4248 */
    (Single)0x4515A000L, /* 2394 */
};

void set_band_limits(void) {
    BandLimits = BAND_LIMIT_VALUES;
}

/* Needs mark_time freshly read. The second under way is already partly spent, so it is waited out
   and not counted. */
void wait_for_second_edge(void) {
    Text now;
    do {
        last_key = poll_key();
        now = read_time_text();
    } while (texts_equal(&now, &mark_time));
}

void count_one_second(void) {
    poll_count = count_passes(&mark_time, poll_count);
}

void record_sample(void) {
    /* samples_taken is raised before the call, so the first sample lands in slot 1, where
       average_samples starts. */
    Single* slot = &SampleTable[single_to_whole(samples_taken)];
    *slot = single_of_count(poll_count);
    print_number_line(*slot);
    /* count_one_second counts on from poll_count, so a leftover would swell the next sample. */
    poll_count = 0;
}

void average_samples(void) {
    const Single limit = samples_taken;
    const Single one = single_of_whole(1);
    Single index;
    /* Runs while index <= limit. Samples of 300, 302, 301 and 301 sum to 1204, which the division
       by 4 turns into 301. */
    for (index = one; !single_below(limit, index); index = single_add(index, one))
        sample_sum = single_add(SampleTable[single_to_whole(index)], sample_sum);
    sample_sum = single_divide(sample_sum, samples_taken);
}

void run_measurement(void) {
    const Single one = single_of_whole(1);
    start_variables();
    clear_screen();
    set_band_limits();
    install_failure_trap(failure_handler);

    do {
        mark_time = read_time_text();
        wait_for_second_edge();
        /* The text has just changed; against the old mark the count would end at its first read. */
        mark_time = read_time_text();
        count_one_second();
        samples_taken = single_add(samples_taken, one);
        record_sample();
    } while (samples_taken != single_of_whole(SAMPLES_PER_RUN));

    average_samples();
    print_number_line(sample_sum);
    rate_speed();
    report_rating();
    end_program();
}

/* Writes nothing more and waits for no key. The vectors go back first: DOS
   may act on a noted break as soon as its checking is back on. */
void end_program(void) {
    restore_failure_interrupts();
    restore_break_checking();
    pc_terminate(0);
}
