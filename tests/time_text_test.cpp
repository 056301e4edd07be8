#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console/time_text.h"
#include "sim/sim_pc.h"

namespace {

std::string as_string(const Text& text) {
    return std::string(text.bytes, text.length);
}

std::string time_text_at(uint64_t time) {
    SimPc pc;
    pc.clock.first_span_start = time;
    current_pc = &pc;
    return as_string(read_time_text());
}

struct TimeCase {
    int hour, minute, second, hundredths;
    const char* text;
};

TEST(TimeText, RoundsHalfUpToAWholeSecond) {
    const TimeCase cases[] = {
        {10, 15, 30, 49, "10:15:30"}, {10, 15, 30, 50, "10:15:31"}, {10, 15, 59, 50, "10:16:00"},
        {10, 59, 59, 50, "11:00:00"}, {23, 59, 59, 49, "23:59:59"}, {23, 59, 59, 50, "24:00:00"},
        {23, 59, 59, 99, "24:00:00"}, {0, 0, 0, 0, "00:00:00"},     {0, 0, 0, 50, "00:00:01"},
        {7, 8, 9, 0, "07:08:09"},     {9, 9, 9, 99, "09:09:10"},
    };
    for (const TimeCase& c : cases)
        EXPECT_EQ(time_text_at(time_of_day(c.hour, c.minute, c.second, c.hundredths)), c.text)
            << c.text;
}

// Every second of the day, each text looked up, against the digits printed.
TEST(TimeText, WritesEverySecondOfTheDay) {
    for (int hour = 0; hour < 24; ++hour)
        for (int minute = 0; minute < 60; ++minute)
            for (int second = 0; second < 60; ++second) {
                char expected[9];
                std::snprintf(expected, sizeof expected, "%02d:%02d:%02d", hour, minute, second);
                const std::string text = time_text_at(time_of_day(hour, minute, second, 0));
                if (text != expected) {
                    ADD_FAILURE() << text << " for " << expected;
                    return;
                }
            }
}

TEST(TimeText, ReadsInOneSpanAreEqualAndTheNextSpanDiffers) {
    SimPc pc;
    pc.clock.first_span_start = time_of_day(10, 15, 30, 50);
    pc.clock.default_reads = 100; // one read a hundredth
    current_pc = &pc;
    const Text first = read_time_text(); // 10:15:30.50
    for (int i = 0; i < 4; ++i) read_time_text();
    const Text later = read_time_text(); // 10:15:30.55
    for (int i = 0; i < 89; ++i) read_time_text();
    const Text last = read_time_text(); // 10:15:31.45
    for (int i = 0; i < 4; ++i) read_time_text();
    const Text next = read_time_text(); // 10:15:31.50

    EXPECT_TRUE(texts_equal(&first, &later));
    EXPECT_TRUE(texts_equal(&later, &last));
    EXPECT_FALSE(texts_equal(&last, &next));
    EXPECT_EQ(as_string(next), "10:15:32");
}

TEST(TextsEqual, NeedTheSameLengthAndBytes) {
    const Text time{8, {'1', '0', ':', '1', '5', ':', '3', '0'}};
    const Text other_second{8, {'1', '0', ':', '1', '5', ':', '3', '1'}};
    const Text shorter{7, {'1', '0', ':', '1', '5', ':', '3'}};
    const Text empty{0, {}};
    EXPECT_TRUE(texts_equal(&time, &time));
    EXPECT_FALSE(texts_equal(&time, &other_second));
    EXPECT_FALSE(texts_equal(&time, &shorter));
    EXPECT_FALSE(texts_equal(&empty, &time));
    const Text empty_with_byte{0, {'x'}};
    EXPECT_TRUE(texts_equal(&empty, &empty_with_byte)); // bytes past the length do not count
}

// A difference in any one byte tells them apart, one past the length never.
TEST(TextsEqual, SeeEveryByteOfTheirLengthAndNoMore) {
    for (uint8_t length : {uint8_t{8}, uint8_t{5}, uint8_t{12}}) {
        Text text{length, {'1', '0', ':', '1', '5', ':', '3', '0', 'a', 'b', 'c', 'd', 'e', 'f'}};
        Text beyond = text;
        beyond.bytes[length] = '#';
        EXPECT_TRUE(texts_equal(&text, &beyond)) << "length " << int{length};
        for (uint8_t at = 0; at < length; ++at) {
            Text other = text;
            other.bytes[at] ^= 0x01;
            EXPECT_FALSE(texts_equal(&text, &other))
                << "length " << int{length} << ", byte " << int{at};
        }
    }
}

} // namespace
