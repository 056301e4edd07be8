#include "console/console_output.h"

#include "console/number_text.h"
#include "console/ways_out.h"
#include "platform/platform.h"

ConsoleState console_state;

static void learn_screen_size() {
    const platform::VideoMode mode = platform::video_mode();
    ConsoleState& s = console_state;
    s.screen_width = mode.columns < 1 ? 1 : mode.columns;
    s.screen_rows = mode.rows < 2 ? 2 : mode.rows; // a text area of at least one row
}

void setup_console_output() {
    learn_screen_size();
    const platform::CursorPosition cursor = platform::cursor_position();

    ConsoleState& s = console_state;
    s.cursor_row = static_cast<uint8_t>(cursor.row + 1);
    s.cursor_column = static_cast<uint16_t>(cursor.column + 1);
    s.redirected = !platform::is_console_device(platform::device_info(platform::STANDARD_OUTPUT));
    s.stream_column = 1;
    s.text_attribute = TEXT_ATTRIBUTE;
}

static uint8_t last_text_row() {
    return static_cast<uint8_t>(console_state.screen_rows - 1);
}

// The visible cursor stays on the last column while a wrap is pending.
static void show_cursor() {
    const ConsoleState& s = console_state;
    const uint16_t column = s.cursor_column > s.screen_width ? s.screen_width : s.cursor_column;
    platform::set_cursor(static_cast<uint8_t>(s.cursor_row - 1), static_cast<uint8_t>(column - 1));
}

static void write_output(const char* bytes, uint16_t count) {
    if (platform::write_output(bytes, count) == platform::IoStatus::device_error) raise_failure();
}

static void scroll_text_area() {
    const ConsoleState& s = console_state;
    platform::scroll_up(1, s.text_attribute, 0, 0, static_cast<uint8_t>(last_text_row() - 1),
                        static_cast<uint8_t>(s.screen_width - 1));
}

// A screen that changed size under the program: from here on the text area
// is that of the new size, and a cursor left below it goes back into it.
static void follow_screen_size() {
    ConsoleState& s = console_state;
    if (s.redirected || !platform::screen_resized()) return;
    learn_screen_size();
    s.cursor_row = static_cast<uint8_t>(platform::cursor_position().row + 1);
    if (s.cursor_column > s.screen_width + 1) s.cursor_column = s.screen_width + 1;
    if (s.cursor_row > last_text_row()) {
        s.cursor_row = last_text_row();
        scroll_text_area();
    }
    show_cursor();
}

void end_line() {
    follow_screen_size();
    ConsoleState& s = console_state;
    if (s.redirected) {
        write_output("\r\n", 2);
        s.stream_column = 1;
        return;
    }
    s.cursor_column = 1;
    if (s.cursor_row >= last_text_row()) { // the bottom row, too, goes back into the text area
        s.cursor_row = last_text_row();
        scroll_text_area();
    } else {
        ++s.cursor_row;
    }
    show_cursor();
}

static void write_character(char character) {
    ConsoleState& s = console_state;
    if (s.redirected) {
        write_output(&character, 1);
        ++s.stream_column;
        return;
    }
    if (s.cursor_column > s.screen_width) end_line(); // the pending wrap
    platform::put_cell(static_cast<uint8_t>(s.cursor_row - 1),
                       static_cast<uint8_t>(s.cursor_column - 1), character, s.text_attribute);
    ++s.cursor_column;
    show_cursor();
}

// An item that does not fit the rest of a started line goes to the next one.
// An empty text never ends a line.
static void fit_line(uint8_t length) {
    const ConsoleState& s = console_state;
    const int column = s.redirected ? s.stream_column - 1 : s.cursor_column - 1;
    if (length != 0 && column != 0 && s.screen_width - column < length) end_line();
}

static void write_item(TextRef text) {
    follow_screen_size();
    fit_line(text.length);
    for (uint8_t i = 0; i < text.length; ++i) write_character(text.bytes[i]);
}

void print_text(TextRef text) {
    write_item(text);
}

void print_text_line(TextRef text) {
    write_item(text);
    end_line();
}

void print_number_line(Single value) {
    const Text number = make_number_text(value);
    write_item(text_of(number));
    end_line();
}

// Clears the screen even when output is redirected; the output itself gets nothing.
void clear_screen() {
    follow_screen_size();
    ConsoleState& s = console_state;
    const uint8_t right = static_cast<uint8_t>(s.screen_width - 1);
    platform::scroll_up(0, s.text_attribute, 0, 0, static_cast<uint8_t>(last_text_row() - 1),
                        right);

    const platform::CursorPosition cursor = platform::cursor_position();
    platform::set_cursor(last_text_row(), 0);
    platform::write_char_repeat(' ', s.text_attribute, s.screen_width);
    platform::set_cursor(cursor.row, cursor.column);

    s.cursor_row = 1;
    s.cursor_column = 1;
    show_cursor();
}

void ring_bell() {
    if (platform::direct_console_output('\a') == platform::IoStatus::device_error) raise_failure();
}
