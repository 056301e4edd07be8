#include <gtest/gtest.h>

#include <cstdint>

#include "speedtest/pass_count.h"
#include "speedtest/single_arithmetic.h"

#include "console/time_text.h"
#include "sim/sim_pc.h"
#include "single_values.h"

namespace {

// The integer count, converted, against a Single that adds 1 at a time, side
// by side: the same bits after every number of passes, from +0 through 2^24
// and past it, where both stay.
TEST(PassCount, HasTheBitsOfSingleAdditionForEveryNumberOfPasses) {
    constexpr uint32_t LAST = PASS_COUNT_CEILING + 4096;
    const Single one = single_of_whole(1);
    uint32_t count = 0;
    Single single = 0;
    for (uint32_t passes = 0;; ++passes) {
        if (single_of_count(count) != single) {
            ADD_FAILURE() << "after " << passes << " passes the count is " << count
                          << ", the Single " << float_of(single);
            return;
        }
        if (passes == LAST) break;
        count = one_pass_more(count);
        single = single_add(single, one);
    }
    EXPECT_EQ(count, PASS_COUNT_CEILING);
    EXPECT_EQ(single, 0x4B800000u); // 2^24
}

// A span of one second, read once a hundredth from its first read: the
// mark is that read's text, and every other read of the span is counted.
// The spans begin where the rounded second carries into the minute, the
// hour and the day; the day's last text, 24:00:00, lasts until midnight.
TEST(PassCount, CountsTheReadsEqualToTheMarkAndStopsAtTheNext) {
    const struct {
        uint64_t start;
        uint32_t equal_reads;
    } cases[] = {{time_of_day(10, 15, 29, 50), 99}, {time_of_day(10, 15, 59, 50), 99},
                 {time_of_day(10, 59, 59, 50), 99}, {time_of_day(23, 59, 58, 50), 99},
                 {time_of_day(23, 59, 59, 50), 49}, {time_of_day(0, 0, 0, 50), 99}};
    for (const auto& c : cases) {
        SimPc pc;
        pc.clock.first_span_start = c.start;
        pc.clock.default_reads = 100;
        current_pc = &pc;
        const Text mark = read_time_text();
        EXPECT_EQ(count_passes(&mark, 7), 7 + c.equal_reads) << c.start;
        EXPECT_EQ(pc.clock.reads, 2u + c.equal_reads) << c.start; // the read that differs ends it
        EXPECT_EQ(count_passes(&mark, 0), 0u) << c.start;
    }
}

TEST(PassCount, StopsAtTheCeilingAndCountsOnlyTheSecond) {
    SimPc pc;
    pc.clock.default_reads = 100;
    current_pc = &pc;
    const Text mark = read_time_text();
    EXPECT_EQ(count_passes(&mark, PASS_COUNT_CEILING - 50), PASS_COUNT_CEILING);
    EXPECT_EQ(pc.clock.reads, 101u);
    Text not_a_time = mark;
    not_a_time.length = 7;
    EXPECT_EQ(count_passes(&not_a_time, 3), 3u);
}

} // namespace
