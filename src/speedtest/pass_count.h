// The count of a second's passes: an integer that stops at 2^24, as a Single
// that adds 1 at a time does (2^24 + 1 rounds to 2^24), so that the sample it
// makes has the Single's value whatever the number of passes.
#pragma once

#include <cstdint>

#include "console/single.h"

constexpr uint32_t PASS_COUNT_CEILING = uint32_t{1} << 24;

// One addition: of 1 below the ceiling, of 0 at it (the borrow of
// count - ceiling, which the count never exceeds).
inline uint32_t one_pass_more(uint32_t count) {
    return count + ((count - PASS_COUNT_CEILING) >> 31);
}

// Exact: every whole number up to 2^24 is a Single.
inline Single count_as_single(uint32_t count) {
    return static_cast<Single>(static_cast<int32_t>(count));
}
