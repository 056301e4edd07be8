/* Console output: the screen, or plain bytes when standard output is
   redirected. Output is unbuffered: each call has finished when it returns. */
#ifndef CONSOLE_CONSOLE_OUTPUT_H
#define CONSOLE_CONSOLE_OUTPUT_H

#include "console/text.h"
#include "platform/pc_types.h"

#define TEXT_ATTRIBUTE 0x07 /* light grey on black */

typedef struct ConsoleState {
    u8 screen_width;   /* columns of the text screen, also the line-fit width when redirected */
    u8 screen_rows;    /* rows 1 to screen_rows - 1 are the text area; the bottom row is outside */
    u8 cursor_row;     /* counted from 1 */
    u16 cursor_column; /* counted from 1; screen_width + 1 while a wrap is pending */
    bool redirected;   /* standard output is not the console */
    u16 stream_column; /* column of the next byte on redirected output, from 1 */
    u8 text_attribute;
} ConsoleState;

extern ConsoleState console_state;

void setup_console_output(void); /* once, before the first output */

void clear_screen(void);
void print_text(const char* bytes, u8 length);
void print_text_line(const char* bytes, u8 length);
void print_number_line(Single value);
void end_line(void);
void ring_bell(void);

#endif
