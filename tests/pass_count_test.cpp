#include <gtest/gtest.h>

#include <cstdint>

#include "speedtest/pass_count.h"
#include "speedtest/single_arithmetic.h"

namespace {

// The integer count, converted, against a Single that adds 1 at a time, side
// by side: the same bits after every number of passes, from +0 through 2^24
// and past it, where both stay.
TEST(PassCount, HasTheBitsOfSingleAdditionForEveryNumberOfPasses) {
    constexpr uint32_t LAST = PASS_COUNT_CEILING + 4096;
    uint32_t count = 0;
    Single single = 0;
    for (uint32_t passes = 0;; ++passes) {
        if (bits_of(count_as_single(count)) != bits_of(single)) {
            ADD_FAILURE() << "after " << passes << " passes the count is " << count
                          << ", the Single " << single;
            return;
        }
        if (passes == LAST) break;
        count = one_pass_more(count);
        single = single_add(single, 1);
    }
    EXPECT_EQ(count, PASS_COUNT_CEILING);
    EXPECT_EQ(bits_of(single), 0x4B800000u); // 2^24
}

} // namespace
