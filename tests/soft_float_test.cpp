// The DOS build's Single arithmetic (no coprocessor) against this PC's own:
// the same bits for every result, over the edge classes and millions of
// random operands. Which NaN an operation returns is the hardware's own
// choice (SSE and the x87 differ); only that it is a NaN must agree.
#include "platform/dos/soft_float.h"

#include "single_values.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// Each result goes through a stored variable, so that the x87 rounds it to binary32.
uint32_t hardware_sum(uint32_t a, uint32_t b) {
    volatile float result = float_of(a) + float_of(b);
    return single_of(result);
}
uint32_t hardware_quotient(uint32_t a, uint32_t b) {
    volatile float result = float_of(a) / float_of(b);
    return single_of(result);
}

bool agree(uint32_t soft, uint32_t hardware) {
    return soft == hardware || (soft_float_is_nan(soft) && soft_float_is_nan(hardware));
}

struct Operation {
    const char* name;
    uint32_t (*soft)(uint32_t, uint32_t);
    uint32_t (*hardware)(uint32_t, uint32_t);
};

const Operation OPERATIONS[] = {
    {"add", soft_float_add, hardware_sum},
    {"divide", soft_float_divide, hardware_quotient},
};

// What every pair of operands must show; returns false at the first disagreement.
bool check_pair(uint32_t a, uint32_t b) {
    for (const Operation& operation : OPERATIONS) {
        const uint32_t soft = operation.soft(a, b);
        const uint32_t hardware = operation.hardware(a, b);
        if (!agree(soft, hardware)) {
            ADD_FAILURE() << std::hex << operation.name << "(0x" << a << ", 0x" << b << "): 0x"
                          << soft << ", the hardware 0x" << hardware;
            return false;
        }
    }
    return true;
}

// Zeros, subnormals, the normal boundaries, the count's ceiling, ties and
// carries around 1 and 2^24, the largest finite value, infinity and NaNs;
// each with either sign.
std::vector<uint32_t> edge_values() {
    const uint32_t magnitudes[] = {
        0x00000000, 0x00000001, 0x00000002, 0x00000003, 0x003FFFFF, 0x00400000, 0x007FFFFE,
        0x007FFFFF, 0x00800000, 0x00800001, 0x00FFFFFF, 0x01000000, 0x0C000000, 0x33000000,
        0x33800000, 0x33800001, 0x34000000, 0x3EAAAAAB, 0x3F000000, 0x3F7FFFFF, 0x3F800000,
        0x3F800001, 0x3F800002, 0x3FC00000, 0x3FFFFFFF, 0x40000000, 0x40400000, 0x40800000,
        0x4B000000, 0x4B000001, 0x4B7FFFFE, 0x4B7FFFFF, 0x4B800000, 0x4B800001, 0x4B800002,
        0x4B800003, 0x4C000000, 0x4CFFFFFF, 0x4E800000, 0x4F000000, 0x4F000001, 0x7E800000,
        0x7F000000, 0x7F7FFFFE, 0x7F7FFFFF, 0x7F800000, 0x7F800001, 0x7FBFFFFF, 0x7FC00000,
        0x7FFFFFFF,
    };
    std::vector<uint32_t> values;
    for (const uint32_t magnitude : magnitudes) {
        values.push_back(magnitude);
        values.push_back(magnitude | SOFT_FLOAT_SIGN);
    }
    return values;
}

TEST(SoftFloat, EveryPairOfEdgeValuesAgreesWithTheHardware) {
    const std::vector<uint32_t> values = edge_values();
    for (const uint32_t a : values)
        for (const uint32_t b : values)
            if (!check_pair(a, b)) return;
}

// Whole random bit patterns meet every class but seldom round; operands of
// nearby exponents round, tie, carry and cancel; few significant bits make
// exact sums and ties.
TEST(SoftFloat, MillionsOfRandomOperandsAgreeWithTheHardware) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<uint32_t> any;
    std::uniform_int_distribution<int> nearby(-26, 26);
    std::uniform_int_distribution<int> few_bits(0, 23);
    constexpr int PAIRS = 1000000;
    for (int i = 0; i < PAIRS; ++i)
        if (!check_pair(any(random), any(random))) return;
    for (int i = 0; i < PAIRS; ++i) {
        const uint32_t a = any(random);
        const int exponent = static_cast<int>(a >> 23 & 0xFF) + nearby(random);
        if (exponent < 0 || exponent > 255) continue;
        const uint32_t b = (any(random) & (SOFT_FLOAT_SIGN | SOFT_FLOAT_FRACTION)) |
                           static_cast<uint32_t>(exponent) << 23;
        if (!check_pair(a, b)) return;
    }
    for (int i = 0; i < PAIRS; ++i) {
        const uint32_t low_places = (uint32_t{1} << few_bits(random)) - 1;
        const uint32_t near_one = 0x38000000; // exponents from 2^-15 to 2^0
        const uint32_t a = (any(random) & 0x87FFFFFF & ~low_places) | near_one;
        const uint32_t b = (any(random) & 0x87FFFFFF & ~low_places) | near_one;
        if (!check_pair(a, b)) return;
    }
}

// The count's ceiling: adding 1 leaves 2^24 as it is, and brings 2^24 - 1 up to it.
TEST(SoftFloat, AddingOneStopsAtTwoToTheTwentyFourth) {
    EXPECT_EQ(soft_float_add(0x4B7FFFFF, 0x3F800000), 0x4B800000u);
    EXPECT_EQ(soft_float_add(0x4B800000, 0x3F800000), 0x4B800000u);
    EXPECT_EQ(soft_float_add(0x4B7FFFFE, 0x3F800000), 0x4B7FFFFFu);
}

} // namespace
