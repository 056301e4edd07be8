#include "speedtest/rating.h"

#include "console/console.h"
#include "platform/platform.h"
#include "speedtest/driver.h"
#include "speedtest/single_arithmetic.h"

static const Single FIXED_4000 = (Single)0x457A0000L; /* 4000 */
static const Single FIXED_4400 = (Single)0x45898000L; /* 4400 */
static const Single FIXED_4500 = (Single)0x458CA000L; /* 4500 */

/* Rules 8 and 9 have no margin and rule 16 has -40; rule 17 ends at L16, the
   larger limit; no rule gives 17. */
const RatingRule RATING_RULES[RATING_RULE_COUNT] = {
    {&BandLimits.L1, -50, &BandLimits.L2, 1},
    {&BandLimits.L2, -50, &BandLimits.L3, 2},
    {&BandLimits.L3, -50, &BandLimits.L4, 3},
    {&BandLimits.L4, -50, &BandLimits.L5, 4},
    {&BandLimits.L5, -50, &BandLimits.L6, 5},
    {&BandLimits.L6, -50, &BandLimits.L7, 6},
    {&BandLimits.L7, -50, &BandLimits.L8, 7},
    {&BandLimits.L7, 0, &BandLimits.L8, 8},
    {&BandLimits.L8, 0, &BandLimits.L9, 9},
    {&BandLimits.L9, -50, &BandLimits.L10, 10},
    {&BandLimits.L10, -50, &BandLimits.L11, 11},
    {&BandLimits.L11, -50, &BandLimits.L12, 12},
    {&BandLimits.L12, -50, &BandLimits.L13, 13},
    {&BandLimits.L13, -50, &BandLimits.L14, 14},
    {&BandLimits.L14, -50, &BandLimits.L15, 15},
    {&BandLimits.L15, -40, &BandLimits.L17, 16},
    {&BandLimits.L17, -50, &BandLimits.L16, 18},
    {&FIXED_4000, 0, &FIXED_4400, 32},
    {&FIXED_4500, 0, 0, 100},
};

/* Every bound is a whole or half number below 2^22 and every margin a
   whole one, so a Single holds the sum of a limit and its margin exactly:
   the rounded sum compares as the unrounded one would. */
void rate_speed(void) {
    const Single average = sample_sum;
    int i;
    for (i = 0; i < RATING_RULE_COUNT; ++i) {
        const RatingRule* rule = &RATING_RULES[i];
        const Single bound = pc_single_add(*rule->lower_limit, single_of_whole(rule->margin));
        const bool above = single_below(bound, average);
        const bool below = rule->upper_limit == 0 || single_below(average, *rule->upper_limit);
        if (above && below) rating = single_of_whole(rule->rating_value);
    }
}

void report_rating(void) {
    if (rating == single_of_whole(100)) print_text_line(TEXT_OF("More than 32"));
    print_text(TEXT_OF("The Speed is About "));
    print_number_line(rating);
}
