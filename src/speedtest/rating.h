// The speed rating: nineteen rules tested in order against the average,
// the last match winning, and the report of the result.
#pragma once

#include "console/single.h"

struct RatingRule {
    const Single* lower_limit; // a band limit or a fixed number
    Single margin;             // added to the lower limit; 0 where the rule has none
    const Single* upper_limit; // none (null) for the last rule
    Single rating_value;
};

constexpr int RATING_RULE_COUNT = 19;
extern const RatingRule RATING_RULES[RATING_RULE_COUNT];

void rate_speed();
void report_rating();
