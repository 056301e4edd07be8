// Failures during a run, the start-up check, and what every way out puts back.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "sim/sim_pc.h"

namespace {

TEST(Failure, ADeviceErrorOnTheFirstInputReadShowsErrorOnTheClearedScreen) {
    SimPc pc;
    pc.fill_screen('#');
    pc.redirect_input("abc");
    pc.input_error_at_read = 0;
    const SimExit exit = pc.run();
    EXPECT_EQ(exit.exit_code, 0);
    EXPECT_EQ(pc.screen_text(), "ERROR\n" + std::string(24, '\n'));
    EXPECT_EQ(pc.bells, 1);
    EXPECT_EQ(pc.cursor.row, 1);
    EXPECT_EQ(pc.input_reads, 1u);
}

TEST(Failure, OutputThatFailsEndsTheRunAfterOneTryAtErrorAndNoBell) {
    SimPc pc;
    pc.redirect_output();
    pc.output_error_from_write = 0;
    pc.clock.set_counts({133, 133, 133, 133});
    const SimExit exit = pc.run();
    EXPECT_EQ(exit.exit_code, 0);
    EXPECT_EQ(pc.output, "");
    EXPECT_EQ(pc.output_writes, 2u); // the sample's first byte, then the E of ERROR
    EXPECT_EQ(pc.direct_output, "");
    EXPECT_EQ(pc.clock.span, 2u); // nothing ran after the first sample
}

TEST(Failure, AFaultAfterTheSecondSampleLeavesTwoLinesThenError) {
    SimPc pc;
    pc.redirect_output();
    pc.clock.set_counts({133, 134, 135, 136});
    pc.fault_in_span = 5; // strikes as the wait for the third sample ends
    const SimExit exit = pc.run();
    EXPECT_EQ(exit.exit_code, 0);
    EXPECT_EQ(pc.output, " 133 \r\n 134 \r\nERROR\r\n\a");
    EXPECT_EQ(pc.clock.span, 5u);
}

TEST(Failure, ErrorStandsOnTheRowAfterTheLastLineOnTheScreen) {
    SimPc pc;
    pc.clock.set_counts({133, 133, 133, 133});
    pc.fault_in_span = 7;
    pc.run();
    EXPECT_EQ(pc.screen_text().substr(0, 22), " 133\n 133\n 133\nERROR\n\n");
    EXPECT_EQ(pc.bells, 1);
    EXPECT_EQ(pc.cursor.row, 4);
}

struct VersionCase {
    uint8_t major, minor;
    bool dos1;
    std::string direct_output;
};

TEST(StartUp, AnOlderDosEndsTheRunBeforeAnythingElse) {
    const VersionCase cases[] = {
        {1, 0, true, ""},
        {0, 0, true, ""},
        {2, 0, false, "\r\nRequires DOS 2.10 or later\r\n"},
        {2, 9, false, "\r\nRequires DOS 2.10 or later\r\n"},
    };
    for (const VersionCase& c : cases) {
        SimPc pc;
        pc.version = {c.major, c.minor};
        pc.fill_screen('#');
        pc.break_checking = 1;
        const SimExit exit = pc.run();
        EXPECT_EQ(exit.exit_code, 0);
        EXPECT_EQ(exit.dos1, c.dos1);
        EXPECT_EQ(pc.direct_output, c.direct_output);
        EXPECT_EQ(pc.cells, std::vector<char>(80 * 25, '#')) << "the screen was touched";
        EXPECT_EQ(pc.clock.reads, 0u);
        EXPECT_EQ(pc.break_checking, 1);
        EXPECT_FALSE(pc.fault_handlers_taken);
    }
}

TEST(StartUp, DosTwoTenRuns) {
    for (DosVersion version : {DosVersion{2, 10}, DosVersion{3, 0}}) {
        SimPc pc;
        pc.version = version;
        pc.redirect_output();
        pc.clock.set_counts({133, 133, 133, 133});
        pc.run();
        EXPECT_EQ(pc.output.substr(0, 7), " 133 \r\n");
        EXPECT_EQ(pc.direct_output, "");
    }
}

TEST(WaysOut, EveryEndPutsBackBreakCheckingAndTheFaultHandlers) {
    const std::function<void(SimPc&)> ways[] = {
        [](SimPc&) {},                                     // the rating line
        [](SimPc& pc) { pc.redirect_input("xy"); },        // end of input
        [](SimPc& pc) { pc.fault_in_span = 3; },           // a failure
        [](SimPc& pc) { pc.output_error_from_write = 0; }, // a failure while handling one
        [](SimPc& pc) {                                    // a device error of input
            pc.redirect_input("xy");
            pc.input_error_at_read = 1;
        },
    };
    for (uint8_t before : {uint8_t{0}, uint8_t{1}}) {
        for (const auto& way : ways) {
            SimPc pc;
            pc.redirect_output();
            pc.break_checking = before;
            way(pc);
            pc.clock.set_counts({133, 133, 133, 133});
            const SimExit exit = pc.run();
            EXPECT_EQ(exit.exit_code, 0);
            EXPECT_EQ(pc.break_checking, before);
            EXPECT_FALSE(pc.fault_handlers_taken);
            EXPECT_FALSE(pc.clock_read_with_break_on);
            EXPECT_FALSE(pc.break_checking_on_with_handlers_taken);
        }
    }
}

} // namespace
