#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "sim/sim_pc.h"

namespace {

std::string as_string(const Text& text) {
    return std::string(text.bytes, text.length);
}

class KeyPoll : public testing::Test {
  protected:
    void start() {
        current_pc = &pc;
        setup_console_output();
        setup_key_poll();
    }
    SimPc pc;
};

TEST_F(KeyPoll, WithNoKeyWaitingReturnsTheEmptyTextAtOnce) {
    start();
    EXPECT_EQ(as_string(poll_key()), "");
    EXPECT_EQ(pc.clock.reads, 0u);
}

TEST_F(KeyPoll, EachKeystrokeGivesItsText) {
    struct Case {
        uint16_t keystroke;
        std::string text;
    };
    const Case cases[] = {
        {0x1E61, "a"},
        {0x1C0D, "\r"},
        {0x011B, "\x1b"},
        {0x2E03, "\x03"},                   // Ctrl+C is a key like any other
        {0x3B00, std::string("\0;", 2)},    // F1
        {0x48E0, std::string("\0H", 2)},    // the grey up arrow of an enhanced keyboard
        {0x0300, std::string("\0\x03", 2)}, // Ctrl+@
    };
    for (const Case& c : cases) {
        pc.type_key(c.keystroke, 0);
        start();
        EXPECT_EQ(as_string(poll_key()), c.text) << std::hex << c.keystroke;
        EXPECT_TRUE(pc.keyboard.empty());
    }
}

TEST_F(KeyPoll, CtrlBreakIsDroppedAndThePollGoesOn) {
    pc.type_key(0x0000, 0);
    pc.type_key(0x1E61, 0);
    pc.type_key(0x0000, 0);
    start();
    EXPECT_EQ(as_string(poll_key()), "a");
    EXPECT_EQ(as_string(poll_key()), "");
    EXPECT_TRUE(pc.keyboard.empty());
}

TEST_F(KeyPoll, WaitingKeysComeOutOnePerPollInTheOrderTyped) {
    pc.type_key(0x1E61, 0);
    pc.type_key(0x3062, 0);
    pc.type_key(0x2E63, 0);
    start();
    EXPECT_EQ(as_string(poll_key()), "a");
    EXPECT_EQ(as_string(poll_key()), "b");
    EXPECT_EQ(as_string(poll_key()), "c");
    EXPECT_EQ(as_string(poll_key()), "");
}

TEST_F(KeyPoll, RedirectedInputGivesEveryByteAsItIsThenEndsTheRun) {
    const std::string bytes("a\0\x1a\x1b[A\r\xff", 8);
    pc.redirect_input(bytes);
    pc.type_key(0x1E61, 0); // the keyboard is not looked at
    start();
    for (char byte : bytes) EXPECT_EQ(as_string(poll_key()), std::string(1, byte));
    try {
        poll_key();
        FAIL() << "the end of input did not end the run";
    } catch (const SimExit& exit) {
        EXPECT_EQ(exit.exit_code, 0);
    }
    EXPECT_EQ(pc.output, "");
    EXPECT_EQ(pc.key_looks, 0u);
    EXPECT_EQ(pc.keyboard.size(), 1u);
}

TEST_F(KeyPoll, StandardInputIsTheConsoleOnlyForTheConsoleDevice) {
    struct Case {
        uint16_t info;
        bool console;
    };
    const Case cases[] = {
        {CONSOLE_DEVICE, true}, {0x0081, true},
        {0x0082, true},         {0x0080, false}, // a serial port
        {NUL_DEVICE, false},    {DISK_FILE, false},
        {0x0003, false}, // a file, whatever its low bits
    };
    for (const Case& c : cases) {
        pc.input_device = c.info;
        start();
        EXPECT_EQ(input_is_console, c.console) << std::hex << c.info;
    }
}

} // namespace
