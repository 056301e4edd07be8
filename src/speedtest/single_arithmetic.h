/* Arithmetic on Single: each result is rounded to binary32 when it is
   stored, and a result that no Single can hold is a failure. The sums and
   quotients are the PC's; the rest is done on the bits, the same on every PC. */
#ifndef SPEEDTEST_SINGLE_ARITHMETIC_H
#define SPEEDTEST_SINGLE_ARITHMETIC_H

#include "platform/pc_types.h"

Single single_add(Single a, Single b);
Single single_divide(Single dividend, Single divisor);

/* Rounds to the nearest whole number, ties to even; outside -32768..32767 is a failure. */
i16 single_to_whole(Single value);

/* Exact: every whole number up to 2^24 is a Single. */
Single single_of_count(u32 count);
Single single_of_whole(i16 whole);

/* a < b, for any two Singles that are not NaN; -0 and +0 are equal. */
bool single_below(Single a, Single b);

#endif
