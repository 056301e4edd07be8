#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>

#include "console/console.h"
#include "sim/sim_pc.h"
#include "single_values.h"
#include "speedtest/failure_trap.h"
#include "speedtest/single_arithmetic.h"

namespace {

// Runs a step with the failure trap armed, output redirected; returns the output.
std::string run_armed(const std::function<void()>& step) {
    SimPc pc;
    pc.redirect_output();
    current_pc = &pc;
    setup_console_output();
    failure_trap = FailureTrap{nullptr, false};
    install_failure_trap(failure_handler);
    try {
        step();
    } catch (const SimExit& exit) {
        EXPECT_EQ(exit.exit_code, 0);
    }
    return pc.output;
}

float add(float a, float b) {
    return float_of(single_add(single_of(a), single_of(b)));
}

float divide(float a, float b) {
    return float_of(single_divide(single_of(a), single_of(b)));
}

int whole(float value) {
    return single_to_whole(single_of(value));
}

TEST(SingleArithmetic, ResultsNoSingleCanHoldAreFailures) {
    const std::function<void()> failing[] = {
        [] { add(FLT_MAX, FLT_MAX); },
        [] { add(INFINITY, -INFINITY); },
        [] { add(NAN, 1); },
        [] { divide(0, 0); },
        [] { divide(1, 0); },
        [] { divide(1, -0.0f); },
        [] { divide(FLT_MAX, 0.5f); },
        [] { whole(32767.5f); },
        [] { whole(-32768.75f); },
        [] { whole(-32769.5f); },
        [] { whole(NAN); },
        [] { whole(INFINITY); },
        [] { whole(-INFINITY); },
        [] { whole(8388608); },
        [] { whole(4194303.5f); },
        [] { whole(FLT_MAX); },
    };
    for (const auto& step : failing) EXPECT_EQ(run_armed(step), "ERROR\r\n\a");
}

TEST(SingleArithmetic, StoredResultsAreRoundedToBinary32) {
    EXPECT_EQ(add(16777216, 1), 16777216); // the count's ceiling
    EXPECT_EQ(add(16777215, 1), 16777216);
    EXPECT_EQ(add(16777349 - 133, 133), 16777216 + 132); // ties to even
    EXPECT_EQ(divide(533, 4), 133.25f);
    EXPECT_EQ(divide(1, 3), 1.0f / 3);
    EXPECT_EQ(add(FLT_MIN / 4, 0), FLT_MIN / 4); // underflow is no failure
}

TEST(SingleArithmetic, WholeNumbersRoundToNearestTiesToEven) {
    const struct {
        float value;
        int whole;
    } cases[] = {{1, 1},
                 {4, 4},
                 {2.5f, 2},
                 {3.5f, 4},
                 {2.49f, 2},
                 {-2.5f, -2},
                 {-3.5f, -4},
                 {-0.4f, 0},
                 {0.5f, 0},
                 {1.5f, 2},
                 {-0.5f, 0},
                 {0.75f, 1},
                 {0.49999997f, 0},
                 {-0.0f, 0},
                 {FLT_MIN / 2, 0},
                 {32767.4f, 32767},
                 {-32768.5f, -32768},
                 {-32767.5f, -32768},
                 {200.6f, 201},
                 {16383.75f, 16384},
                 {0x1.fffffep-2f, 0},
                 {0x1.000002p-1f, 1}};
    for (const auto& c : cases) EXPECT_EQ(whole(c.value), c.whole) << c.value;
}

TEST(SingleArithmetic, WholeNumbersAndCountsBecomeTheirSingles) {
    for (int value : {-32768, -50, -40, -1, 0, 1, 2, 100, 531, 4248, 32767})
        EXPECT_EQ(float_of(single_of_whole(static_cast<int16_t>(value))), value) << value;
    EXPECT_EQ(single_of_whole(0), 0u); // +0, not -0
    for (uint32_t count : {0u, 1u, 3u, 8388607u, 8388608u, 8388609u, 16777215u, 16777216u})
        EXPECT_EQ(float_of(single_of_count(count)), static_cast<float>(count)) << count;
}

// Ordered by value: negatives below positives, larger magnitudes further
// out, and the two zeros equal.
TEST(SingleArithmetic, BelowComparesValues) {
    const float ordered[] = {-INFINITY,   -FLT_MAX, -4500,       -1,   -FLT_MIN / 2, 0,
                             FLT_MIN / 2, 1,        1.00000012f, 4500, FLT_MAX,      INFINITY};
    for (float a : ordered)
        for (float b : ordered)
            EXPECT_EQ(single_below(single_of(a), single_of(b)), a < b) << a << " < " << b;
    EXPECT_FALSE(single_below(single_of(-0.0f), single_of(0.0f)));
    EXPECT_FALSE(single_below(single_of(0.0f), single_of(-0.0f)));
}

} // namespace
