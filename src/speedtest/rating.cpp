#include "speedtest/rating.h"

#include "console/console.h"
#include "speedtest/driver.h"

static const Single FIXED_4000 = 4000;
static const Single FIXED_4400 = 4400;
static const Single FIXED_4500 = 4500;

// Rules 8 and 9 have no margin and rule 16 has -40; rule 17 ends at L16, the
// larger limit; no rule gives 17.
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
    {&FIXED_4500, 0, nullptr, 100},
};

// Every bound is a whole or half number, so the unstored sum of a limit and
// its margin compares exactly at any precision.
void rate_speed() {
    const Single average = sample_sum;
    for (const RatingRule& rule : RATING_RULES) {
        const bool above = *rule.lower_limit + rule.margin < average;
        const bool below = rule.upper_limit == nullptr || average < *rule.upper_limit;
        if (above && below) rating = rule.rating_value;
    }
}

void report_rating() {
    if (rating == 100) print_text_line(text_of("More than 32"));
    print_text(text_of("The Speed is About "));
    print_number_line(rating);
}
