#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "sim/sim_pc.h"
#include "single_values.h"

namespace {

class ConsoleOutput : public testing::Test {
  protected:
    void start() {
        current_pc = &pc;
        setup_console_output();
    }
    void print(const std::string& text) {
        print_text(text.data(), static_cast<uint8_t>(text.size()));
    }
    void print_line(const std::string& text) {
        print_text_line(text.data(), static_cast<uint8_t>(text.size()));
    }
    SimPc pc;
};

TEST_F(ConsoleOutput, ClearScreenBlanksEveryRowAndHomesTheCursor) {
    pc.fill_screen('#');
    pc.cursor = {12, 40};
    start();
    clear_screen();
    EXPECT_EQ(pc.screen_text(), std::string(25, '\n'));
    for (uint8_t attribute : pc.attributes) ASSERT_EQ(attribute, 0x07);
    EXPECT_EQ(pc.cursor.row, 0);
    EXPECT_EQ(pc.cursor.column, 0);
    EXPECT_EQ(pc.output, "");
}

TEST_F(ConsoleOutput, ANumberLineStandsAtColumnOneAndTheCursorGoesToTheNextRow) {
    start();
    clear_screen();
    print_number_line(single_of(133));
    EXPECT_EQ(std::string(&pc.cell(0, 0), 6), " 133  ");
    EXPECT_EQ(pc.cursor.row, 1);
    EXPECT_EQ(pc.cursor.column, 0);
}

TEST_F(ConsoleOutput, TheRatingLineHasTwoBlanksBeforeTheDigits) {
    start();
    clear_screen();
    print(std::string("The Speed is About "));
    EXPECT_EQ(pc.cursor.column, 19); // the text stays on the line
    print_number_line(single_of(18));
    EXPECT_EQ(std::string(&pc.cell(0, 0), 24), "The Speed is About  18  ");
    EXPECT_EQ(pc.cursor.row, 1);
}

TEST_F(ConsoleOutput, AnItemThatDoesNotFitTheRestOfTheLineStartsTheNext) {
    struct Case {
        size_t used; // columns already written
        std::string row1, row2;
    };
    const Case cases[] = {
        {77, std::string(77, 'x'), " 133"},      // 3 columns left for 5
        {76, std::string(76, 'x'), " 133"},      // 4 left
        {75, std::string(75, 'x') + " 133", ""}, // exactly fills the line
        {0, " 133", ""},
    };
    for (const Case& c : cases) {
        pc = SimPc();
        start();
        clear_screen();
        print(std::string(c.used, 'x'));
        print_number_line(single_of(133));
        EXPECT_EQ(pc.row_text(1), c.row1) << c.used;
        EXPECT_EQ(pc.row_text(2), c.row2) << c.used;
        EXPECT_EQ(pc.row_text(3), "") << c.used; // a full line leaves no empty row
        EXPECT_EQ(pc.cursor.column, 0) << c.used;
    }
}

TEST_F(ConsoleOutput, AFullLineWrapsOnlyWhenTheNextCharacterComes) {
    start();
    clear_screen();
    print(std::string(80, 'x'));
    EXPECT_EQ(pc.cursor.row, 0); // the visible cursor waits on the last column
    EXPECT_EQ(pc.cursor.column, 79);
    print(std::string(20, 'y')); // too long for the rest of the line: a line end first
    EXPECT_EQ(pc.row_text(1), std::string(80, 'x'));
    EXPECT_EQ(pc.row_text(2), std::string(20, 'y'));

    print(std::string());
    EXPECT_EQ(pc.cursor.row, 1); // an empty text never ends a line
    EXPECT_EQ(pc.cursor.column, 20);
}

TEST_F(ConsoleOutput, ATextLongerThanALineWrapsAtTheRightEdge) {
    start();
    clear_screen();
    print(std::string(100, 'z'));
    EXPECT_EQ(pc.row_text(1), std::string(80, 'z'));
    EXPECT_EQ(pc.row_text(2), std::string(20, 'z'));
    EXPECT_EQ(pc.cursor.row, 1);
    EXPECT_EQ(pc.cursor.column, 20);
}

TEST_F(ConsoleOutput, TheTextAreaScrollsAboveTheBottomRow) {
    start();
    clear_screen();
    pc.cell(24, 0) = '#'; // the bottom row is outside the text area
    for (int line = 1; line <= 26; ++line) print_line("line " + std::to_string(line));
    EXPECT_EQ(pc.row_text(1), "line 4");
    EXPECT_EQ(pc.row_text(23), "line 26");
    EXPECT_EQ(pc.row_text(24), "");
    EXPECT_EQ(pc.row_text(25), "#");
    EXPECT_EQ(pc.cursor.row, 23);
    EXPECT_EQ(pc.cursor.column, 0);
}

TEST_F(ConsoleOutput, ALineEndOnTheBottomRowGoesBackIntoTheTextArea) {
    pc.cursor = {24, 10};
    pc.cell(23, 0) = 'r';
    start();
    end_line();
    EXPECT_EQ(pc.cursor.row, 23);
    EXPECT_EQ(pc.cursor.column, 0);
    EXPECT_EQ(pc.row_text(23), "r"); // scrolled up from row 24
    EXPECT_EQ(pc.row_text(24), "");
}

TEST_F(ConsoleOutput, ANarrowScreenKeepsTheSameRules) {
    pc.resize_screen(20, 5);
    start();
    clear_screen();
    print(std::string("The Speed is About "));
    print_number_line(single_of(18));
    print_number_line(single_of(1));
    print_number_line(single_of(2));
    EXPECT_EQ(pc.screen_text(), " 18\n 1\n 2\n\n\n"); // rows 1-4 scrolled, row 5 stays blank
}

TEST_F(ConsoleOutput, AScreenShrunkUnderTheProgramKeepsTheLastLinesAboveABlankBottomRow) {
    start();
    clear_screen();
    for (int line = 1; line <= 10; ++line) print_line("line " + std::to_string(line));
    pc.resizes.push_back({0, 40, 4}); // the cursor's row, 11, is now below the screen
    print_line("line 11");
    EXPECT_EQ(pc.screen_text(), "line 10\nline 11\n\n\n");
    EXPECT_EQ(pc.cursor.row, 2);
    EXPECT_EQ(pc.cursor.column, 0);
}

TEST_F(ConsoleOutput, AScreenGrownUnderTheProgramGivesTheTextAreaItsNewRows) {
    pc.resize_screen(80, 4);
    start();
    clear_screen();
    for (int line = 1; line <= 5; ++line) print_line("line " + std::to_string(line));
    pc.resizes.push_back({0, 20, 6});
    print_line("line 6");
    print_line(std::string(25, 'x')); // wraps at the new width
    EXPECT_EQ(pc.screen_text(),
              "line 5\nline 6\n" + std::string(20, 'x') + "\n" + std::string(5, 'x') + "\n\n\n");
    EXPECT_EQ(pc.cursor.row, 4); // the text area's last row; the bottom row stays blank
}

TEST_F(ConsoleOutput, RedirectedOutputDoesNotLookAtTheScreenSize) {
    pc.redirect_output();
    pc.resizes.push_back({0, 10, 4});
    start();
    print_number_line(single_of(1234567));
    EXPECT_EQ(pc.output, " 1234567 \r\n");
    EXPECT_EQ(pc.resize_looks, 0u);
}

TEST_F(ConsoleOutput, RedirectedOutputIsPlainBytesWithCrLf) {
    pc.redirect_output();
    pc.fill_screen('#');
    start();
    clear_screen(); // clears the screen, writes nothing
    EXPECT_EQ(pc.screen_text(), std::string(25, '\n'));
    print_number_line(single_of(133));
    print_text_line(TEXT_OF("More than 32"));
    print(std::string("The Speed is About "));
    print_number_line(single_of(18));
    ring_bell();
    EXPECT_EQ(pc.output, " 133 \r\nMore than 32\r\nThe Speed is About  18 \r\n\a");
    EXPECT_EQ(pc.screen_text(), std::string(25, '\n'));
    EXPECT_EQ(pc.bells, 0);
}

TEST_F(ConsoleOutput, RedirectedOutputFitsLinesToTheScreenWidth) {
    pc.redirect_output();
    pc.resize_screen(40, 25);
    start();
    print(std::string(37, 'x'));
    print_number_line(single_of(133));
    print(std::string(45, 'y')); // longer than a line at column 1: runs on
    EXPECT_EQ(pc.output, std::string(37, 'x') + "\r\n 133 \r\n" + std::string(45, 'y'));
}

TEST_F(ConsoleOutput, TheBellOnTheConsoleRingsAndLeavesTheCursor) {
    start();
    clear_screen();
    print(std::string("ab"));
    ring_bell();
    EXPECT_EQ(pc.bells, 1);
    EXPECT_EQ(pc.cursor.column, 2);
    EXPECT_EQ(pc.row_text(1), "ab");
}

TEST_F(ConsoleOutput, StandardOutputIsRedirectedUnlessItIsTheConsoleDevice) {
    struct Case {
        uint16_t info;
        bool redirected;
    };
    const Case cases[] = {{CONSOLE_DEVICE, false}, {0x0082, false},   {0x0080, true},
                          {NUL_DEVICE, true},      {DISK_FILE, true}, {0x0002, true}};
    for (const Case& c : cases) {
        pc.output_device = c.info;
        start();
        EXPECT_EQ(console_state.redirected, c.redirected) << std::hex << c.info;
    }
}

} // namespace
