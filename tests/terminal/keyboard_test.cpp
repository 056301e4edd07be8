// The terminal's keyboard on a pseudo-terminal of its own: which keystroke
// each key's bytes give, one key a poll, and a lone Esc told from the start
// of a sequence at a later look.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/keyboard.h"
#include "platform/posix/terminal.h"

namespace {

int master = -1;

class Keyboard : public testing::Test {
  protected:
    // Standard input becomes the slave side, the controlling terminal of the
    // test's own session (see main); the run takes it as its keyboard.
    static void SetUpTestSuite() {
        if (master < 0) {
            int slave = -1;
            ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
            ASSERT_EQ(ioctl(slave, TIOCSCTTY, 0), 0);
            ASSERT_EQ(dup2(slave, STDIN_FILENO), STDIN_FILENO);
            close(slave);
        }
        setenv("TERM", "xterm", 1);
        posix_terminal::enter_run_mode();
        ASSERT_TRUE(posix_terminal::keyboard_taken());
    }
    static void TearDownTestSuite() { posix_terminal::restore(); }

    // The thread sleeps in a system call, as a wait for a byte does.
    static bool sleeps(pid_t thread) {
        std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
        std::string line;
        std::getline(stat, line);
        const size_t name_end = line.rfind(')');
        return name_end != std::string::npos && line.compare(name_end + 1, 3, " S ") == 0;
    }

    // What the terminal still holds unread: what the shell would read next.
    static bool bytes_left_for_the_shell() {
        pollfd ready{STDIN_FILENO, POLLIN, 0};
        return poll(&ready, 1, 0) == 1;
    }

    static void type(const std::string& bytes) {
        ASSERT_EQ(write(master, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }

    // Cursor up: its Esc taken at the last look before the last count, the
    // rest come during the count, long after a key's bytes may pause.
    static void key_begun_before_the_last_count() {
        type("\x1b");
        EXPECT_FALSE(pc_key_waiting());
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        type("[A");
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the count goes on
    }

    // The keystrokes taken until the 'z' that ends what was typed.
    static std::vector<uint16_t> keystrokes_of(const std::string& bytes) {
        type(bytes + "z");
        std::vector<uint16_t> taken;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            if (!pc_key_waiting()) continue;
            const uint16_t keystroke = pc_take_key();
            if (keystroke == 'z') return taken;
            taken.push_back(keystroke);
        }
        ADD_FAILURE() << "the keys were not all taken";
        return taken;
    }
};

struct KeyCase {
    const char* name;
    std::string bytes;
    std::vector<uint16_t> keystrokes; // 0000h: taken whole, no PC key
};

class KeyBytes : public Keyboard, public testing::WithParamInterface<KeyCase> {};

TEST_P(KeyBytes, GiveOneKeystrokeAKey) {
    EXPECT_EQ(keystrokes_of(GetParam().bytes), GetParam().keystrokes);
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, KeyBytes,
    testing::Values(
        KeyCase{"characters", "a\r\x03", {0x61, 0x0D, 0x03}},
        KeyCase{"nul", std::string(1, '\0'), {0x0300}},
        KeyCase{"cursor_keys_either_mode",
                "\x1b[A\x1bOA\x1b[B\x1b[D\x1bOC",
                {0x4800, 0x4800, 0x5000, 0x4B00, 0x4D00}},
        KeyCase{"home_end_pages",
                "\x1bOH\x1b[F\x1b[5~\x1b[6~\x1b[2~\x1b[3~",
                {0x4700, 0x4F00, 0x4900, 0x5100, 0x5200, 0x5300}},
        KeyCase{"function_keys",
                "\x1bOP\x1bOS\x1b[15~\x1b[21~\x1b[23~\x1b[24~",
                {0x3B00, 0x3E00, 0x3F00, 0x4400, 0x8500, 0x8600}},
        KeyCase{"back_tab", "\x1b[Z", {0x0F00}},
        KeyCase{
            "unknown_sequences_whole", "\x1b[1;5Cx\x1b[200~y\x1b[?1;2cw", {0, 'x', 0, 'y', 0, 'w'}},
        KeyCase{"control_string_whole",
                "\x1b]11;rgb:0000/0000/0000\x1b\\q\x1bP1$r0m\x07r",
                {0, 'q', 0, 'r'}},
        KeyCase{"alt_and_a_key", "\x1bq", {0}},
        KeyCase{"esc_then_a_sequence", "\x1b\x1b[A\x1b\x1b[B", {0x011B, 0x4800, 0x011B, 0x5000}},
        KeyCase{"characters_of_several_bytes",
                "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
                {0xC3, 0xE2, 0xF0}},
        KeyCase{"a_sequence_cut_by_a_control", "\x1b[1\x1b[A", {0, 0x4800}}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// An Esc alone is not taken at once, since a sequence may follow; a later
// look, once the terminal has sent nothing more, takes it. No look waits.
TEST_F(Keyboard, ALoneEscIsTheEscKeyAtALaterLook) {
    type("\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(pc_key_waiting()); // a look that waited for the gap would take the Esc
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(pc_key_waiting());
    EXPECT_EQ(pc_take_key(), 0x011B);
    EXPECT_FALSE(pc_key_waiting());
}

// The rest of a sequence that comes after a pause still belongs to its key.
TEST_F(Keyboard, ASequenceSentInTwoPartsIsOneKey) {
    type("\x1b[");
    EXPECT_FALSE(pc_key_waiting());
    EXPECT_EQ(keystrokes_of("A"), std::vector<uint16_t>{0x4800});
}

// The end of the run waits for the rest of a key begun, so that none of it
// is left for the shell; it waits no longer than a key's bytes may pause.
TEST_F(Keyboard, TheEndTakesTheRestOfAKeyBegun) {
    for (const char* rest : {"[A", "\x9f\x98\x80"}) {
        const std::string first = rest[0] == '[' ? "\x1b" : "\xf0";
        type(first);
        EXPECT_FALSE(pc_key_waiting());
        // The rest is typed once the end sleeps in its wait for it.
        std::atomic<bool> ended{false};
        const pid_t waiting = static_cast<pid_t>(syscall(SYS_gettid));
        std::thread late([&] {
            while (!ended && !sleeps(waiting)) std::this_thread::yield();
            if (!ended) type(rest);
        });
        posix_keyboard::take_whole_key();
        ended = true;
        late.join();
        EXPECT_FALSE(bytes_left_for_the_shell()) << "after " << first.size() << " byte";
        EXPECT_TRUE(pc_key_waiting()) << "after " << first.size() << " byte";
        pc_take_key();
        EXPECT_EQ(keystrokes_of(""), std::vector<uint16_t>{}) << "a piece of the key left";
    }
    type("\x1b[");
    EXPECT_FALSE(pc_key_waiting());
    const auto start = std::chrono::steady_clock::now();
    posix_keyboard::take_whole_key();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_TRUE(pc_key_waiting());
    EXPECT_EQ(pc_take_key(), 0);
}

// A key whose first byte came just before the run's last count and the rest
// during it: the rest, waiting long after the gap, still belongs to the key.
TEST_F(Keyboard, TheEndTakesTheRestThatCameDuringTheLastCount) {
    key_begun_before_the_last_count();
    posix_keyboard::take_whole_key();
    EXPECT_FALSE(bytes_left_for_the_shell());
    ASSERT_TRUE(pc_key_waiting());
    EXPECT_EQ(pc_take_key(), 0x4800);
    EXPECT_EQ(keystrokes_of(""), std::vector<uint16_t>{}) << "a piece of the key left";
}

// The way out of a run, in the order every end takes: the fault handlers,
// then break checking, then the end itself. The rest of a key begun before
// the last count is still read, before the terminal goes back to the shell.
TEST_F(Keyboard, EveryWayOutTakesTheRestOfAKeyBeforeTheTerminalGoesBack) {
    key_begun_before_the_last_count();
    const pid_t run = fork();
    ASSERT_GE(run, 0);
    if (run == 0) {
        pc_restore_fault_handlers();
        pc_set_break_checking(1);
        pc_terminate(0);
    }
    int status = -1;
    ASSERT_EQ(waitpid(run, &status, 0), run);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(bytes_left_for_the_shell()) << "the rest of the key was left for the shell";
    // The run's end gave the terminal back: this process takes it again.
    posix_terminal::restore();
    posix_terminal::enter_run_mode();
    ASSERT_TRUE(posix_terminal::keyboard_taken());
    if (pc_key_waiting()) pc_take_key(); // the Esc this process still holds
    EXPECT_EQ(keystrokes_of(""), std::vector<uint16_t>{});
}

// A storm of keys of every kind comes out key by key, in the order typed.
TEST_F(Keyboard, AStormOfMixedKeysComesOutKeyByKey) {
    // A lone Esc followed at once by a letter would be Alt and that letter.
    const std::vector<std::pair<std::string, uint16_t>> keys = {
        {"\x1b[A", 0x4800}, {"a", 'a'},       {"\x1b", 0x011B},    {"\x1b[1;5C", 0},
        {"\x1bOP", 0x3B00}, {"\x1b", 0x011B}, {"\x1b[3~", 0x5300}, {"\xc3\xa9", 0xC3}};
    std::string bytes;
    std::vector<uint16_t> expected;
    for (int round = 0; round < 200; ++round)
        for (const auto& [sequence, keystroke] : keys) {
            bytes += sequence;
            expected.push_back(keystroke);
        }
    EXPECT_EQ(keystrokes_of(bytes), expected);
}

} // namespace

// The keyboard is the controlling terminal's: the tests run in a session of
// their own, whichever process group ctest gave them.
int main(int argc, char** argv) {
    if (getsid(0) != getpid()) {
        const pid_t child = fork();
        if (child < 0) return 1;
        if (child > 0) {
            int status = 0;
            waitpid(child, &status, 0);
            return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
        }
        if (setsid() < 0) return 1;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
