// Whole runs of the program on the simulated PC.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/sim_pc.h"

namespace {

std::string crlf_lines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

SimExit run_redirected(SimPc& pc, const std::vector<uint64_t>& counts) {
    pc.clock.set_counts(counts);
    pc.redirect_output();
    return pc.run();
}

TEST(Run, FourSamplesOf133FillFiveLinesOfTheClearedScreen) {
    SimPc pc;
    pc.fill_screen('#');
    pc.clock.set_counts({133, 133, 133, 133});

    const SimExit exit = pc.run();

    EXPECT_EQ(exit.exit_code, 0);
    EXPECT_FALSE(exit.dos1);
    std::string expected = " 133\n 133\n 133\n 133\n 133\nThe Speed is About  1\n";
    for (int row = 7; row <= 25; ++row) expected += "\n";
    EXPECT_EQ(pc.screen_text(), expected);
    EXPECT_EQ(pc.cursor.row, 6); // column 1 of the row after the last line
    EXPECT_EQ(pc.cursor.column, 0);
    EXPECT_EQ(pc.output, "");
    for (uint8_t attribute : pc.attributes) ASSERT_EQ(attribute, 0x07);
}

struct TranscriptCase {
    std::string name; // the case's test name: what its counts show
    std::vector<uint64_t> counts;
    std::string transcript;
};

class RunTranscript : public testing::TestWithParam<TranscriptCase> {};

TEST_P(RunTranscript, RedirectedOutputHoldsTheSamplesAverageAndRating) {
    SimPc pc;
    EXPECT_EQ(run_redirected(pc, GetParam().counts).exit_code, 0);
    EXPECT_EQ(pc.output, GetParam().transcript);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, RunTranscript,
    testing::Values(TranscriptCase{"Four133sRate1",
                                   {133, 133, 133, 133},
                                   crlf_lines({" 133 ", " 133 ", " 133 ", " 133 ", " 133 ",
                                               "The Speed is About  1 "})},
                    TranscriptCase{"AnAverageWithAFraction",
                                   {133, 134, 133, 133},
                                   crlf_lines({" 133 ", " 134 ", " 133 ", " 133 ", " 133.25 ",
                                               "The Speed is About  1 "})},
                    TranscriptCase{"Rate18",
                                   {2400, 2401, 2399, 2402},
                                   crlf_lines({" 2400 ", " 2401 ", " 2399 ", " 2402 ", " 2400.5 ",
                                               "The Speed is About  18 "})},
                    TranscriptCase{"Rate100AfterMoreThan32",
                                   {4600, 4600, 4600, 4600},
                                   crlf_lines({" 4600 ", " 4600 ", " 4600 ", " 4600 ", " 4600 ",
                                               "More than 32", "The Speed is About  100 "})},
                    TranscriptCase{"Rate32",
                                   {4100, 4100, 4100, 4100},
                                   crlf_lines({" 4100 ", " 4100 ", " 4100 ", " 4100 ", " 4100 ",
                                               "The Speed is About  32 "})},
                    TranscriptCase{"TheGapBetween8And9Rates0",
                                   {1064, 1064, 1064, 1064},
                                   crlf_lines({" 1064 ", " 1064 ", " 1064 ", " 1064 ", " 1064 ",
                                               "The Speed is About  0 "})},
                    TranscriptCase{
                        "ZeroCountsRate0",
                        {0, 0, 0, 0},
                        crlf_lines({" 0 ", " 0 ", " 0 ", " 0 ", " 0 ", "The Speed is About  0 "})}),
    [](const testing::TestParamInfo<TranscriptCase>& info) { return info.param.name; });

TEST(Run, CountsStopAtTwoToThe24th) {
    SimPc pc;
    run_redirected(pc, {(1u << 24) + 1000, 133, 133, 133});
    // 16777216 + 133 three times, each sum rounded to a Single, then / 4.
    EXPECT_EQ(pc.output, crlf_lines({" 1.677722E+07 ", " 133 ", " 133 ", " 133 ", " 4194403 ",
                                     "More than 32", "The Speed is About  100 "}));
}

// Counts that tell a ceiling of 2^24 from one a step lower: 16777216 + 7
// rounds to 16777224, + 2, over 4 is 4194306.5, written 4194307 (4194306
// with a ceiling of 2^24 - 1); the same counts as CEILING.COM's in DOSBox.
TEST(Run, TheCeilingIsTwoToThe24thNotOneLess) {
    SimPc pc;
    run_redirected(pc, {(1u << 24) + 5, 7, 2, 0});
    EXPECT_EQ(pc.output, crlf_lines({" 1.677722E+07 ", " 7 ", " 2 ", " 0 ", " 4194307 ",
                                     "More than 32", "The Speed is About  100 "}));
}

TEST(Run, CountsComeFromAlternateSecondsOverSevenToEightSeconds) {
    SimPc pc;
    pc.clock.start_into_first_span(67); // 10:15:30.00, half a second before the first edge
    const uint64_t start = pc.clock.now();

    run_redirected(pc, {101, 102, 103, 104});

    EXPECT_EQ(pc.output.substr(0, 28), crlf_lines({" 101 ", " 102 ", " 103 ", " 104 "}));
    const uint64_t elapsed = pc.clock.now() - start;
    EXPECT_GE(elapsed, 700u);
    EXPECT_LE(elapsed, 800u);
    EXPECT_EQ(pc.clock.span, 8u); // the fourth count ended at the first read of span 8
    EXPECT_EQ(pc.clock.read_in_span, 1u);
}

TEST(Run, ACountAcrossMidnightCoversHalfASecond) {
    SimPc pc;
    pc.clock.first_span_start = time_of_day(23, 59, 58, 50);
    pc.clock.default_reads = 135;
    pc.redirect_output();
    pc.run();
    // From 23:59:59.50 the text reads 24:00:00 until midnight: 68 of the span's 135 reads.
    EXPECT_EQ(pc.output.substr(0, 20), crlf_lines({" 66 ", " 133 ", " 133 "}));
}

TEST(Run, KeysAreTakenWhileWaitingAndKeysTypedWhileCountingWaitForTheNextWait) {
    SimPc pc;
    const uint64_t span0 = pc.clock.first_span_start;
    pc.type_key(0x1E61, span0 + 10);       // 'a' in the first wait
    pc.type_key(0x3062, span0 + 100 + 30); // 'b' while the first count runs
    pc.type_key(0x2E63, span0 + 700 + 30); // 'c' during the last count
    run_redirected(pc, {133, 133, 133, 133});

    ASSERT_EQ(pc.keys_taken.size(), 2u);
    EXPECT_EQ(pc.keys_taken[0].keystroke, 0x1E61);
    EXPECT_EQ(pc.keys_taken[0].taken_at, span0 + 10);
    EXPECT_EQ(pc.keys_taken[1].keystroke, 0x3062);
    EXPECT_EQ(pc.keys_taken[1].taken_at, span0 + 201); // the second wait's first poll
    ASSERT_EQ(pc.keyboard.size(), 1u);                 // left for whatever runs next
    EXPECT_EQ(pc.output.substr(0, 7), " 133 \r\n");
}

TEST(Run, RedirectedInputGivesOneBytePerKeyPoll) {
    // With 135 reads a span from the first read of span 0 the waits poll
    // 135, 134, 134 and 134 times.
    const std::string full =
        crlf_lines({" 133 ", " 133 ", " 133 ", " 133 ", " 133 ", "The Speed is About  1 "});
    struct Case {
        size_t bytes;
        std::string output;
    };
    for (const Case& c : {Case{537, full}, Case{536, full.substr(0, 21)}, Case{134, ""},
                          Case{135, full.substr(0, 7)}}) {
        SimPc pc;
        pc.redirect_input(std::string(c.bytes, '\x1b'));
        const SimExit exit = run_redirected(pc, {133, 133, 133, 133});
        EXPECT_EQ(exit.exit_code, 0) << c.bytes;
        EXPECT_EQ(pc.output, c.output) << c.bytes;
        EXPECT_TRUE(pc.input.empty()) << c.bytes;
    }
}

TEST(Run, EmptyRedirectedInputEndsRightAfterTheClear) {
    SimPc pc;
    pc.fill_screen('#');
    pc.redirect_input("");
    const SimExit exit = pc.run();
    EXPECT_EQ(exit.exit_code, 0);
    EXPECT_EQ(pc.screen_text(), std::string(25, '\n'));
    EXPECT_EQ(pc.output, "");
    EXPECT_EQ(pc.direct_output, "");
    EXPECT_EQ(pc.input_reads, 1u);
}

TEST(Run, BreakCheckingIsOffWhileMeasuringAndAfterwardsAsItWas) {
    for (uint8_t before : {uint8_t{0}, uint8_t{1}}) {
        SimPc pc;
        pc.break_checking = before;
        run_redirected(pc, {133, 133, 133, 133});
        EXPECT_FALSE(pc.clock_read_with_break_on);
        EXPECT_EQ(pc.break_checking, before);
        EXPECT_FALSE(pc.fault_handlers_taken);
    }
}

} // namespace
