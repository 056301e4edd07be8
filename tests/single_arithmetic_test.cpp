#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>

#include "console/console.h"
#include "sim/sim_pc.h"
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

TEST(SingleArithmetic, ResultsNoSingleCanHoldAreFailures) {
    const std::function<void()> failing[] = {
        [] { single_add(FLT_MAX, FLT_MAX); }, [] { single_add(INFINITY, -INFINITY); },
        [] { single_divide(0, 0); },          [] { single_divide(1, 0); },
        [] { single_divide(FLT_MAX, 0.5f); }, [] { single_to_whole(32767.5f); },
        [] { single_to_whole(-32768.75f); },  [] { single_to_whole(NAN); },
    };
    for (const auto& step : failing) EXPECT_EQ(run_armed(step), "ERROR\r\n\a");
}

TEST(SingleArithmetic, StoredResultsAreRoundedToBinary32) {
    EXPECT_EQ(single_add(16777216, 1), 16777216); // the count's ceiling
    EXPECT_EQ(single_add(16777215, 1), 16777216);
    EXPECT_EQ(single_add(16777349 - 133, 133), 16777216 + 132); // ties to even
    EXPECT_EQ(single_divide(533, 4), 133.25f);
    EXPECT_EQ(single_add(FLT_MIN / 4, 0), FLT_MIN / 4); // underflow is no failure
}

TEST(SingleArithmetic, WholeNumbersRoundToNearestTiesToEven) {
    const struct {
        Single value;
        int whole;
    } cases[] = {{1, 1},       {4, 4},      {2.5f, 2},  {3.5f, 4},         {2.49f, 2},
                 {-2.5f, -2},  {-3.5f, -4}, {-0.4f, 0}, {32767.4f, 32767}, {-32768.5f, -32768},
                 {200.6f, 201}};
    for (const auto& c : cases) EXPECT_EQ(single_to_whole(c.value), c.whole) << c.value;
}

} // namespace
