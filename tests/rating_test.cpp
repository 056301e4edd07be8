#include <gtest/gtest.h>

#include "speedtest/driver.h"
#include "speedtest/rating.h"

#include "single_values.h"

namespace {

struct RatingCase {
    float average;
    float rating;
};

// Every band edge, on both sides; the average is a whole multiple of 0.25.
const RatingCase RATING_CASES[] = {
    {0, 0},         {83, 0},        {83.25f, 1},    {215.5f, 1},  {215.75f, 2},    {265.5f, 2},
    {349, 2},       {349.25f, 3},   {482, 3},       {482.25f, 4}, {615, 4},        {615.25f, 5},
    {748, 5},       {748.25f, 6},   {881, 6},       {881.25f, 7}, {931, 7},        {931.25f, 8},
    {1063.75f, 8},  {1064, 0},      {1064.25f, 9},  {1280, 9},    {1280.25f, 10},  {1413, 10},
    {1413.25f, 11}, {1546, 11},     {1546.25f, 12}, {1679, 12},   {1679.25f, 13},  {1812, 13},
    {1812.25f, 14}, {1945, 14},     {1945.25f, 15}, {2084, 15},   {2084.25f, 16},  {2124, 16},
    {2344, 16},     {2344.25f, 18}, {2394, 18},     {4000, 18},   {4000.25f, 32},  {4248, 32},
    {4399.75f, 32}, {4400, 0},      {4450, 0},      {4500, 0},    {4500.25f, 100}, {4194403, 100},
};

TEST(RateSpeed, TheLastMatchingRuleDecides) {
    set_band_limits();
    for (const RatingCase& c : RATING_CASES) {
        rating = 0;
        sample_sum = single_of(c.average);
        rate_speed();
        EXPECT_EQ(float_of(rating), c.rating) << "average " << c.average;
    }
}

TEST(RateSpeed, NoMatchLeavesTheRatingAsItWas) {
    set_band_limits();
    rating = single_of(7);
    sample_sum = single_of(1064);
    rate_speed();
    EXPECT_EQ(float_of(rating), 7);
}

TEST(RateSpeed, RulesFollowTheBandLimitsSetAtStart) {
    set_band_limits();
    BandLimits.L7 = single_of(1000); // rule 8 now starts at 1000, rule 7 at 950
    rating = 0;
    sample_sum = single_of(940);
    rate_speed();
    EXPECT_EQ(float_of(rating), 6);
    set_band_limits();
}

} // namespace
