// The terminal as the PC's text screen: cells, cursor, clearing and the
// scroll of a band of rows, drawn with the terminal's own capabilities.
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/platform.h"
#include "terminal.h"
#include "terminfo.h"

namespace platform {

namespace {

constexpr uint8_t DEFAULT_COLUMNS = 80;
constexpr uint8_t DEFAULT_ROWS = 25;

CursorPosition cursor{0, 0}; // the cursor as the program set it

// Where the terminal's own cursor stands, when that is known.
CursorPosition terminal_at{0, 0};
bool terminal_at_known = false;

// What a call sends is gathered here and written when the call ends.
char pending[256];
size_t pending_length = 0;

void flush() {
    const int fd = posix_terminal::screen_fd();
    const char* bytes = pending;
    size_t left = pending_length;
    pending_length = 0;
    while (left > 0) {
        const ssize_t sent = write(fd, bytes, left);
        if (sent <= 0) return; // a screen that is gone shows nothing
        bytes += sent;
        left -= static_cast<size_t>(sent);
    }
}

int put_byte(int byte) {
    if (pending_length == sizeof pending) flush();
    pending[pending_length++] = static_cast<char>(byte);
    return byte;
}

void send(const char* sequence) {
    terminfo::put(sequence, put_byte);
}

void place_terminal_cursor(CursorPosition at) {
    if (terminal_at_known && terminal_at.row == at.row && terminal_at.column == at.column) return;
    send(terminfo::move_to(at.row, at.column));
    terminal_at = at;
    terminal_at_known = true;
}

uint8_t clamp(unsigned short value, uint8_t fallback, uint8_t least) {
    if (value == 0) return fallback;
    if (value > 255) return 255;
    return value < least ? least : static_cast<uint8_t>(value);
}

} // namespace

bool screen_resized() {
    return false;
}

VideoMode video_mode() {
    winsize size{};
    const int fd = posix_terminal::display_fd();
    if (fd < 0 || ioctl(fd, TIOCGWINSZ, &size) != 0)
        return VideoMode{DEFAULT_COLUMNS, DEFAULT_ROWS, 0};
    return VideoMode{clamp(size.ws_col, DEFAULT_COLUMNS, 1), clamp(size.ws_row, DEFAULT_ROWS, 2),
                     0};
}

CursorPosition cursor_position() {
    return cursor;
}

void set_cursor(uint8_t row, uint8_t column) {
    cursor = CursorPosition{row, column};
    if (posix_terminal::screen_fd() < 0) return;
    place_terminal_cursor(cursor);
    flush();
}

// Only whole-width bands occur: the text area and the bottom row.
void scroll_up(uint8_t lines, uint8_t, uint8_t top, uint8_t, uint8_t bottom, uint8_t) {
    if (posix_terminal::screen_fd() < 0) return;
    if (lines == 0) {
        for (int row = top; row <= bottom; ++row) {
            send(terminfo::move_to(row, 0));
            send(terminfo::erase_to_line_end());
        }
    } else {
        send(terminfo::set_scroll_region(top, bottom));
        send(terminfo::move_to(bottom, 0));
        for (int line = 0; line < lines; ++line) send(terminfo::scroll_one_line());
        send(terminfo::set_scroll_region(0, video_mode().rows - 1));
    }
    terminal_at_known = false;
    place_terminal_cursor(cursor); // the cursor stays where it was
    flush(); // one write: a signal that ends the run never finds the scroll region changed
}

// Blanks to the line's end are erased, which never makes the terminal wrap or scroll.
void write_char_repeat(char character, uint8_t, uint16_t count) {
    if (posix_terminal::screen_fd() < 0 || count == 0) return;
    place_terminal_cursor(cursor);
    if (character == ' ' && cursor.column + count >= video_mode().columns) {
        send(terminfo::erase_to_line_end());
        flush();
        return;
    }
    for (uint16_t i = 0; i < count; ++i) put_byte(character);
    terminal_at_known = false;
    place_terminal_cursor(cursor);
    flush();
}

void put_cell(uint8_t row, uint8_t column, char character, uint8_t) {
    if (posix_terminal::screen_fd() < 0) return;
    place_terminal_cursor(CursorPosition{row, column});
    put_byte(character);
    flush();
    // Past the last column the terminal's cursor is in its own wrap state.
    terminal_at.column = static_cast<uint8_t>(column + 1);
    terminal_at_known = column + 1 < video_mode().columns;
}

} // namespace platform
