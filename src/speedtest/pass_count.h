/* The count of a second's passes: an integer that stops at 2^24, as a Single
   that adds 1 at a time does (2^24 + 1 rounds to 2^24), so that the sample it
   makes has the Single's value whatever the number of passes. */
#ifndef SPEEDTEST_PASS_COUNT_H
#define SPEEDTEST_PASS_COUNT_H

#include "console/text.h"
#include "platform/pc_types.h"

#define PASS_COUNT_CEILING ((u32)1 << 24)

/* One addition: of 1 below the ceiling, of 0 at it. */
u32 one_pass_more(u32 count);

/* The measured loop: counts on from count, one for each fresh time-text
   read equal to the mark, and returns at the first read that differs. The
   DOS program links its own, written for the 8086, in place of this one. */
u32 count_passes(const Text* mark, u32 count);

#endif
