// The terminal as the PC's keyboard. A keystroke is one key: a byte, a
// character of several bytes, or the whole sequence the terminal sends for
// a key. Keys the PC has give 00h and its scan code; other sequences are
// taken and give nothing. A look never waits (the terminal's reads do, so
// each read follows a poll that found a byte): an ESC with nothing after it
// is the Esc key once a later look finds the terminal sent no more.
#include "keyboard.h"

#include <csignal>
#include <ctime>
#include <poll.h>
#include <unistd.h>

#include "platform/platform.h"
#include "screen.h"
#include "signals_held_back.h"
#include "terminal.h"
#include "terminfo.h"

namespace platform {

namespace {

constexpr uint16_t CTRL_AT = 0x0300; // a NUL byte, read as Ctrl+@ would be
constexpr uint16_t ESC_KEY = 0x011B;
constexpr uint16_t NOT_A_PC_KEY = 0x0000; // taken, and the poll goes on to the next key
constexpr unsigned char ESC = 0x1B;
constexpr long SEQUENCE_GAP_NS = 50'000'000; // the longest pause inside one key's bytes

using terminfo::Key;

struct PcKey {
    Key key;
    uint8_t scan_code;
};

const PcKey pc_keys[] = {
    {Key::up, 0x48},     {Key::down, 0x50},  {Key::left, 0x4B},     {Key::right, 0x4D},
    {Key::home, 0x47},   {Key::end, 0x4F},   {Key::page_up, 0x49},  {Key::page_down, 0x51},
    {Key::insert, 0x52}, {Key::erase, 0x53}, {Key::f1, 0x3B},       {Key::f2, 0x3C},
    {Key::f3, 0x3D},     {Key::f4, 0x3E},    {Key::f5, 0x3F},       {Key::f6, 0x40},
    {Key::f7, 0x41},     {Key::f8, 0x42},    {Key::f9, 0x43},       {Key::f10, 0x44},
    {Key::f11, 0x85},    {Key::f12, 0x86},   {Key::back_tab, 0x0F},
};

constexpr int LONGEST_KNOWN = 15;

struct Known {
    unsigned char bytes[LONGEST_KNOWN];
    int length;
    uint8_t scan_code;
};

Known known[2 * terminfo::KEY_COUNT];
int known_count = 0;
bool known_learned = false;

void add_known(const char* sequence, int length, uint8_t scan_code, char second) {
    if (known_count == int(sizeof known / sizeof known[0])) return;
    Known& k = known[known_count++];
    for (int i = 0; i < length; ++i) k.bytes[i] = static_cast<unsigned char>(sequence[i]);
    k.bytes[1] = static_cast<unsigned char>(second);
    k.length = length;
    k.scan_code = scan_code;
}

// A cursor key is sent as ESC O x or ESC [ x, as the terminal's keypad mode
// has it; both are that key.
void learn_known_keys() {
    known_learned = true;
    for (const PcKey& pc_key : pc_keys) {
        const char* sequence = terminfo::key_sequence(pc_key.key);
        if (sequence == nullptr || static_cast<unsigned char>(sequence[0]) != ESC) continue;
        int length = 0;
        while (sequence[length] != '\0') ++length;
        if (length > LONGEST_KNOWN) continue;
        add_known(sequence, length, pc_key.scan_code, sequence[1]);
        if (length == 3 && (sequence[1] == 'O' || sequence[1] == '['))
            add_known(sequence, length, pc_key.scan_code, sequence[1] == 'O' ? '[' : 'O');
    }
}

// How the bytes of an escape sequence go on (ECMA-48): a control sequence
// runs to its final byte, a control string to its terminator.
// A character of several bytes (UTF-8) runs to its last continuation byte.
enum class Syntax {
    ground,
    escape,
    control_sequence,
    single_shift,
    string,
    string_escape,
    character,
    done
};

enum class Fit { more, complete, not_part };

struct Held {
    unsigned char bytes[LONGEST_KNOWN + 1];
    int length = 0;   // bytes kept for matching, at most sizeof bytes
    int received = 0; // bytes of the key so far
    int utf8_left = 0;
    Syntax syntax = Syntax::ground;
    bool complete = false;
    uint16_t keystroke = 0;
    timespec last_byte{};
};

Held held;
int carried = -1; // a byte read that begins the next key

Fit syntax_step(unsigned char byte) {
    Syntax& s = held.syntax;
    switch (s) {
    case Syntax::ground:
        if (byte == ESC) {
            s = Syntax::escape;
            return Fit::more;
        }
        if (byte >= 0xC2 && byte <= 0xF4) {
            held.utf8_left = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
            s = Syntax::character;
            return Fit::more;
        }
        s = Syntax::done;
        return Fit::complete;
    case Syntax::escape:
        if (byte == ESC) return Fit::not_part;
        if (byte == '[')
            s = Syntax::control_sequence;
        else if (byte == 'O')
            s = Syntax::single_shift;
        else if (byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X')
            s = Syntax::string;
        else
            s = Syntax::done; // Alt and a key
        return s == Syntax::done ? Fit::complete : Fit::more;
    case Syntax::control_sequence:
        if (byte >= 0x20 && byte <= 0x3F) return Fit::more;
        if (byte >= 0x40 && byte <= 0x7E) {
            s = Syntax::done;
            return Fit::complete;
        }
        return Fit::not_part;
    case Syntax::single_shift:
        if (byte < 0x20 || byte > 0x7E) return Fit::not_part;
        s = Syntax::done;
        return Fit::complete;
    case Syntax::character:
        if (byte < 0x80 || byte > 0xBF) return Fit::not_part;
        if (--held.utf8_left > 0) return Fit::more;
        s = Syntax::done;
        return Fit::complete;
    case Syntax::string:
        if (byte == 0x07) {
            s = Syntax::done;
            return Fit::complete;
        }
        if (byte == ESC) s = Syntax::string_escape;
        return Fit::more;
    case Syntax::string_escape:
        if (byte == '\\') {
            s = Syntax::done;
            return Fit::complete;
        }
        s = Syntax::string;
        return Fit::more;
    case Syntax::done:
        break;
    }
    return Fit::not_part;
}

bool same(const unsigned char* a, const unsigned char* b, int length) {
    for (int i = 0; i < length; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// The first length bytes held, as a keystroke.
uint16_t keystroke_of(int length) {
    if (length == 1) {
        const unsigned char byte = held.bytes[0];
        if (byte == ESC) return ESC_KEY;
        if (byte == '\n') return '\r'; // the terminal sends Enter as a line end
        return byte == 0 ? CTRL_AT : byte;
    }
    if (held.bytes[0] != ESC) return held.bytes[0]; // a character of several bytes
    for (int i = 0; i < known_count; ++i)
        if (known[i].length == length && length <= held.length &&
            same(known[i].bytes, held.bytes, length))
            return static_cast<uint16_t>(known[i].scan_code << 8);
    return NOT_A_PC_KEY;
}

// A known key's sequence decides first: some do not follow ECMA-48.
Fit known_fit() {
    if (held.received > held.length) return Fit::not_part;
    bool exact = false;
    bool longer = false;
    for (int i = 0; i < known_count; ++i) {
        if (known[i].length < held.length || !same(known[i].bytes, held.bytes, held.length))
            continue;
        (known[i].length == held.length ? exact : longer) = true;
    }
    if (longer) return Fit::more;
    return exact ? Fit::complete : Fit::not_part;
}

void complete(int length) {
    held.complete = true;
    held.keystroke = keystroke_of(length);
}

void feed(unsigned char byte) {
    clock_gettime(CLOCK_MONOTONIC, &held.last_byte);
    if (held.length < int(sizeof held.bytes)) held.bytes[held.length++] = byte;
    ++held.received;
    const Fit syntax = syntax_step(byte);
    const Fit by_known = held.received > 1 ? known_fit() : Fit::not_part;
    if (by_known == Fit::complete) return complete(held.received);
    if (by_known == Fit::more || syntax == Fit::more) return;
    if (syntax == Fit::complete) return complete(held.received);
    // The byte begins the next key.
    carried = byte;
    --held.received;
    if (held.length > held.received) --held.length;
    complete(held.received);
}

void start_next_key() {
    held = Held{};
    if (carried < 0) return;
    const unsigned char byte = static_cast<unsigned char>(carried);
    carried = -1;
    feed(byte);
}

// What is left of the gap since the key's last byte; 0 once it has passed.
long long gap_left_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long passed = (now.tv_sec - held.last_byte.tv_sec) * 1'000'000'000LL +
                             (now.tv_nsec - held.last_byte.tv_nsec);
    return passed >= SEQUENCE_GAP_NS ? 0 : SEQUENCE_GAP_NS - passed;
}

bool byte_ready(int wait_ms) {
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    return poll(&ready, 1, wait_ms) == 1 && (ready.revents & POLLIN);
}

// A stop and a continue in the background can come between the look at
// the terminal's foreground and the read: with SIGTTIN held back such a
// read fails instead of stopping the run there.
bool read_byte(unsigned char& byte) {
    const SignalsHeldBack ttin(SIGTTIN);
    return read(STDIN_FILENO, &byte, 1) == 1;
}

// Reads while the key is not complete and the terminal has bytes for it,
// waiting for each at most wait_ms.
void read_key_bytes(int wait_ms) {
    while (!held.complete && carried < 0 && byte_ready(wait_ms)) {
        unsigned char byte = 0;
        if (!read_byte(byte)) return;
        feed(byte);
    }
}

} // namespace

} // namespace platform

using namespace platform;

// The screen is brought up to date whenever the run looks at its keys.
bool pc_key_waiting() {
    posix_screen::update();
    if (held.complete) return true;
    if (!posix_terminal::keyboard_taken()) return false; // in the background: no keys
    if (!known_learned) learn_known_keys();
    read_key_bytes(0);
    if (!held.complete && held.received > 0 && gap_left_ns() == 0) complete(held.received);
    return held.complete;
}

uint16_t pc_take_key() {
    if (!pc_key_waiting()) return 0;
    const uint16_t keystroke = held.keystroke;
    start_next_key();
    return keystroke;
}

namespace posix_keyboard {

// The rest of a key begun may still be on its way: what the terminal holds
// already belongs to it, however long the run counted since its first
// byte, and what is to come is waited for as long as a key's bytes may pause.
void take_whole_key() {
    using namespace platform;
    if (held.received == 0 || held.complete || !posix_terminal::keyboard_taken()) return;
    read_key_bytes(0);
    const long long left_ns = gap_left_ns();
    if (left_ns > 0) read_key_bytes(static_cast<int>(left_ns / 1'000'000 + 1));
}

} // namespace posix_keyboard
