// A simulated PC for the tests: a scripted clock, keyboard, standard
// handles, an 80x25 text screen, the break setting and the fault vectors.
// A whole run takes microseconds: the clock moves only when it is read.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/platform.h"

// How the simulated run ended: thrown by terminate.
struct SimExit {
    uint8_t exit_code;
    bool dos1; // through interrupt 20h
};

constexpr uint16_t CONSOLE_DEVICE =
    PC_DEVICE_IS_CHARACTER | PC_DEVICE_IS_CONSOLE_INPUT | PC_DEVICE_IS_CONSOLE_OUTPUT;
constexpr uint16_t NUL_DEVICE = PC_DEVICE_IS_CHARACTER | PC_DEVICE_IS_NUL;
constexpr uint16_t DISK_FILE = 0x0000;

constexpr uint64_t HUNDREDTHS_PER_DAY = 24ull * 60 * 60 * 100;

inline uint64_t time_of_day(int hour, int minute, int second, int hundredths) {
    return ((hour * 60ull + minute) * 60 + second) * 100 + hundredths;
}

// The clock counts in spans of one second, each starting at a half-second
// mark, so one span is one value of the time text. Span i holds
// reads_in_span(i) reads spread evenly over it; a count taken in span i
// is therefore reads_in_span(i) - 2 (the read that ends the wait and the
// fresh read of the mark are not counted).
struct SimClock {
    uint64_t first_span_start = time_of_day(10, 15, 29, 50); // may pass midnight
    std::vector<uint64_t> reads_per_span;                    // span by span from the start
    uint64_t default_reads = 135;
    uint64_t span = 0;
    uint64_t read_in_span = 0;
    uint64_t reads = 0; // reads so far

    uint64_t reads_in_span(uint64_t index) const;
    uint64_t now() const; // hundredths since midnight of the first day, at the next read
    ClockTime read();

    // The run's counting spans are 1, 3, 5 and 7: give them these counts.
    void set_counts(const std::vector<uint64_t>& counts);
    // The run starts this far into span 0.
    void start_into_first_span(uint64_t reads_in) { read_in_span = reads_in; }
};

struct SimKey {
    uint16_t keystroke; // scan code high, character low
    uint64_t typed_at;  // hundredths, on the clock's scale
};

struct SimTakenKey {
    uint16_t keystroke;
    uint64_t taken_at;
};

struct SimPc {
    SimClock clock;
    DosVersion version{6, 22};

    // Keyboard.
    std::deque<SimKey> keyboard;
    std::vector<SimTakenKey> keys_taken;
    uint64_t key_looks = 0;

    // Standard input: the console, or these bytes and then the end.
    uint16_t input_device = CONSOLE_DEVICE;
    std::deque<uint8_t> input;
    long input_error_at_read = -1; // this read (from 0) meets a device error
    uint64_t input_reads = 0;

    // Standard output: the console, or these captured bytes.
    uint16_t output_device = CONSOLE_DEVICE;
    std::string output;
    long output_error_from_write = -1; // every write from this one (from 0) meets a device error
    uint64_t output_writes = 0;
    std::string direct_output; // what went through direct console output
    int bells = 0;             // bells sounded on the console

    // A processor fault at the first clock read in this span.
    long fault_in_span = -1;

    // Break checking and the fault vectors.
    uint8_t break_checking = 1;
    bool clock_read_with_break_on = false;
    bool fault_handlers_taken = false;
    // DOS acts on a noted break as soon as its checking is on: the program's
    // vectors must be put back first.
    bool break_checking_on_with_handlers_taken = false;
    void (*on_fault)() = nullptr;

    // The text screen.
    uint8_t columns = 80;
    uint8_t rows = 25;
    std::vector<char> cells = std::vector<char>(80 * 25, ' ');
    std::vector<uint8_t> attributes = std::vector<uint8_t>(80 * 25, 0x07);
    CursorPosition cursor{0, 0};

    void resize_screen(uint8_t new_columns, uint8_t new_rows);

    // Resizes under the program, as a terminal window is resized: each is
    // made at the first look once the clock has reached its time.
    struct Resize {
        uint64_t at; // hundredths, on the clock's scale
        uint8_t columns;
        uint8_t rows;
    };
    std::deque<Resize> resizes;
    uint64_t resize_looks = 0;
    // Keeps the rows up to the cursor's, the top ones going when it shrinks.
    void resize_as_a_terminal(uint8_t new_columns, uint8_t new_rows);
    void fill_screen(char character);    // earlier content, to see the clearing
    char& cell(int row, int column);     // from 0
    std::string row_text(int row) const; // from 1, without trailing blanks
    std::string screen_text() const;     // every row, trailing blanks cut, "\n" after each

    void type_key(uint16_t keystroke, uint64_t typed_at) {
        keyboard.push_back({keystroke, typed_at});
    }
    void redirect_input(const std::string& bytes);
    void redirect_output() { output_device = DISK_FILE; }

    SimExit run(); // the whole program, from the start-up checks
};

extern SimPc* current_pc; // the PC that the platform functions act on
