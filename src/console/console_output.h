// Console output: the screen, or plain bytes when standard output is
// redirected. Output is unbuffered: each call has finished when it returns.
#pragma once

#include <cstdint>

#include "console/single.h"
#include "console/text.h"

constexpr uint8_t TEXT_ATTRIBUTE = 0x07; // light grey on black

struct ConsoleState {
    uint8_t screen_width; // columns of the text screen, also the line-fit width when redirected
    uint8_t screen_rows;  // rows 1 to screen_rows - 1 are the text area; the bottom row is outside
    uint8_t cursor_row;   // counted from 1
    uint16_t cursor_column; // counted from 1; screen_width + 1 while a wrap is pending
    bool redirected;        // standard output is not the console
    uint16_t stream_column; // column of the next byte on redirected output, from 1
    uint8_t text_attribute;
};

extern ConsoleState console_state;

void setup_console_output(); // once, before the first output

void clear_screen();
void print_text(TextRef text);
void print_text_line(TextRef text);
void print_number_line(Single value);
void end_line();
void ring_bell();
