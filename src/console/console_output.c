#include "console/console_output.h"

#include "console/key_poll.h"
#include "console/number_text.h"
#include "console/ways_out.h"
#include "platform/platform.h"

ConsoleState console_state;

static void learn_screen_size(void) {
    const VideoMode mode = pc_video_mode();
    ConsoleState* s = &console_state;
    s->screen_width = mode.columns < 1 ? 1 : mode.columns;
    s->screen_rows = mode.rows < 2 ? 2 : mode.rows; /* a text area of at least one row */
}

void setup_console_output(void) {
    CursorPosition cursor;
    ConsoleState* s = &console_state;
    learn_screen_size();
    cursor = pc_cursor_position();
    s->cursor_row = (u8)(cursor.row + 1);
    s->cursor_column = (u16)(cursor.column + 1);
    s->redirected = !is_console_device(pc_device_info(PC_STANDARD_OUTPUT));
    s->stream_column = 1;
    s->text_attribute = TEXT_ATTRIBUTE;
}

static u8 last_text_row(void) {
    return (u8)(console_state.screen_rows - 1);
}

/* The visible cursor stays on the last column while a wrap is pending. */
static void show_cursor(void) {
    const ConsoleState* s = &console_state;
    const u16 column = s->cursor_column > s->screen_width ? s->screen_width : s->cursor_column;
    pc_set_cursor((u8)(s->cursor_row - 1), (u8)(column - 1));
}

static void write_output(const char* bytes, u16 count) {
    if (pc_write_output(bytes, count) == IO_DEVICE_ERROR) raise_failure();
}

static void scroll_text_area(void) {
    const ConsoleState* s = &console_state;
    pc_scroll_up(1, s->text_attribute, 0, 0, (u8)(last_text_row() - 1), (u8)(s->screen_width - 1));
}

/* A screen that changed size under the program: from here on the text area
   is that of the new size, and a cursor left below it goes back into it. */
static void follow_screen_size(void) {
    ConsoleState* s = &console_state;
    if (s->redirected || !pc_screen_resized()) return;
    learn_screen_size();
    s->cursor_row = (u8)(pc_cursor_position().row + 1);
    if (s->cursor_column > s->screen_width + 1) s->cursor_column = (u16)(s->screen_width + 1);
    if (s->cursor_row > last_text_row()) {
        s->cursor_row = last_text_row();
        scroll_text_area();
    }
    show_cursor();
}

void end_line(void) {
    ConsoleState* s = &console_state;
    follow_screen_size();
    if (s->redirected) {
        write_output("\r\n", 2);
        s->stream_column = 1;
        return;
    }
    s->cursor_column = 1;
    if (s->cursor_row >= last_text_row()) { /* the bottom row, too, goes back into the text area */
        s->cursor_row = last_text_row();
        scroll_text_area();
    } else {
        ++s->cursor_row;
    }
    show_cursor();
}

static void write_character(char character) {
    ConsoleState* s = &console_state;
    if (s->redirected) {
        write_output(&character, 1);
        ++s->stream_column;
        return;
    }
    if (s->cursor_column > s->screen_width) end_line(); /* the pending wrap */
    pc_put_cell((u8)(s->cursor_row - 1), (u8)(s->cursor_column - 1), character, s->text_attribute);
    ++s->cursor_column;
    show_cursor();
}

/* An item that does not fit the rest of a started line goes to the next one.
   An empty text never ends a line. */
static void fit_line(u8 length) {
    const ConsoleState* s = &console_state;
    const int column = s->redirected ? s->stream_column - 1 : s->cursor_column - 1;
    if (length != 0 && column != 0 && s->screen_width - column < length) end_line();
}

static void write_item(const char* bytes, u8 length) {
    u8 i;
    follow_screen_size();
    fit_line(length);
    for (i = 0; i < length; ++i) write_character(bytes[i]);
}

void print_text(const char* bytes, u8 length) {
    write_item(bytes, length);
}

void print_text_line(const char* bytes, u8 length) {
    write_item(bytes, length);
    end_line();
}

void print_number_line(Single value) {
    const Text number = make_number_text(value);
    write_item(number.bytes, number.length);
    end_line();
}

/* Clears the screen even when output is redirected; the output itself gets nothing. */
void clear_screen(void) {
    ConsoleState* s = &console_state;
    u8 right;
    CursorPosition cursor;
    follow_screen_size();
    right = (u8)(s->screen_width - 1);
    pc_scroll_up(0, s->text_attribute, 0, 0, (u8)(last_text_row() - 1), right);

    cursor = pc_cursor_position();
    pc_set_cursor(last_text_row(), 0);
    pc_write_char_repeat(' ', s->text_attribute, s->screen_width);
    pc_set_cursor(cursor.row, cursor.column);

    s->cursor_row = 1;
    s->cursor_column = 1;
    show_cursor();
}

void ring_bell(void) {
    if (pc_direct_console_output('\x07') == IO_DEVICE_ERROR) raise_failure();
}
