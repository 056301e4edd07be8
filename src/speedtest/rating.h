/* The speed rating: nineteen rules tested in order against the average,
   the last match winning, and the report of the result. */
#ifndef SPEEDTEST_RATING_H
#define SPEEDTEST_RATING_H

#include "platform/pc_types.h"

typedef struct RatingRule {
    const Single* lower_limit; /* a band limit or a fixed number */
    i16 margin;                /* added to the lower limit; 0 where the rule has none */
    const Single* upper_limit; /* none (0) for the last rule */
    i16 rating_value;
} RatingRule;

#define RATING_RULE_COUNT 19
extern const RatingRule RATING_RULES[RATING_RULE_COUNT];

void rate_speed(void);
void report_rating(void);

#endif
