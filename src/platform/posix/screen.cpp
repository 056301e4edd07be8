// The terminal as the PC's text screen: cells, cursor, clearing and the
// scroll of a band of rows, drawn with the terminal's own capabilities in
// its normal rendition. The cells are kept, so that the screen can be drawn
// anew when the terminal is resized, and after others drew on it while the
// run was stopped or in the background. In the background the screen is
// the foreground job's: what the run writes there goes out as plain lines.
#include "screen.h"

#include <cerrno>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/platform.h"
#include "run_control.h"
#include "terminal.h"
#include "terminfo.h"

namespace platform {

namespace {

constexpr uint8_t DEFAULT_COLUMNS = 80;
constexpr uint8_t DEFAULT_ROWS = 25;
constexpr int MOST_CELLS = 255; // a BIOS row or column number is one byte

struct TerminalSize {
    int columns = 0;
    int rows = 0;
};

TerminalSize terminal_size; // the terminal's own, as last looked at
VideoMode mode{DEFAULT_COLUMNS, DEFAULT_ROWS, 0};
bool mode_known = false;

char cells[MOST_CELLS][MOST_CELLS]; // what the screen holds, in the PC's rows and columns
CursorPosition cursor{0, 0};        // the cursor as the program set it

// Where the terminal's own cursor stands, when that is known.
CursorPosition terminal_at{0, 0};
bool terminal_at_known = false;

bool rendition_set = false;
bool drawing_held_back = false; // the screen was not drawn in the background

// What the calls draw is gathered here and written at the next update.
char pending[4096];
size_t pending_length = 0;

// The text of the row being written as a plain line in the background.
char plain[MOST_CELLS + 2];
size_t plain_length = 0;
int plain_row = -1;

// A terminal that has hung up is written to, which meets the device error.
void write_all(int fd, const char* bytes, size_t left) {
    while (left > 0) {
        const ssize_t sent = write(fd, bytes, left);
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && errno == EIO) posix_run::device_failed(); // a hung-up terminal
        if (sent <= 0) return;
        bytes += sent;
        left -= static_cast<size_t>(sent);
    }
}

// The terminal's foreground is another job's: nothing is drawn, and the
// screen is drawn anew once the run is back in the foreground.
bool in_background() {
    if (!posix_terminal::in_background(posix_terminal::screen_fd())) return false;
    pending_length = 0;
    drawing_held_back = true;
    return true;
}

void flush() {
    if (pending_length == 0 || in_background()) return;
    const size_t length = pending_length;
    pending_length = 0;
    write_all(posix_terminal::screen_fd(), pending, length);
}

int put_byte(int byte) {
    if (pending_length == sizeof pending) flush();
    pending[pending_length++] = static_cast<char>(byte);
    return byte;
}

// A sequence that changes the terminal and one that sets it back go out in
// one write: a signal that ends the run never finds the first without the second.
void make_room() {
    if (pending_length > sizeof pending / 2) flush();
}

// In the background a row's characters gather as a plain line, which
// begins with what the row held before (drawn while in the foreground).
void put_plain(int row, int column, char character) {
    if (row != plain_row) {
        plain_row = row;
        plain_length = 0;
        for (int before = 0; before < column; ++before) plain[plain_length++] = cells[row][before];
    }
    plain[plain_length++] = character;
}

// The line is written whole when the cursor leaves its row.
void end_plain_line() {
    if (plain_row < 0) return;
    plain_row = -1;
    plain[plain_length++] = '\r';
    plain[plain_length++] = '\n';
    write_all(posix_terminal::screen_fd(), plain, plain_length);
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

// The program's cells stand in the terminal's normal rendition, whatever
// colours were left set before the run.
void begin_drawing() {
    if (!rendition_set) send(terminfo::normal_rendition());
    rendition_set = true;
}

enum class Screen { none, drawn, plain };

// A plain line begun in the background is left to the screen drawn anew.
Screen screen_now() {
    if (posix_terminal::screen_fd() < 0) return Screen::none;
    if (in_background()) return Screen::plain;
    plain_row = -1;
    begin_drawing();
    return Screen::drawn;
}

void whole_screen_scrolls() {
    send(terminfo::set_scroll_region(0, terminal_size.rows - 1));
}

int clamp(int value, int fallback, int least) {
    if (value == 0) return fallback;
    if (value > MOST_CELLS) return MOST_CELLS;
    return value < least ? least : value;
}

// A terminal that tells no size (0x0) has the size of its terminfo entry.
TerminalSize size_now() {
    winsize size{};
    const int fd = posix_terminal::display_fd();
    if (fd < 0 || ioctl(fd, TIOCGWINSZ, &size) != 0) return TerminalSize{};
    return TerminalSize{size.ws_col != 0 ? size.ws_col : terminfo::entry_columns(),
                        size.ws_row != 0 ? size.ws_row : terminfo::entry_lines()};
}

void learn_mode(TerminalSize size) {
    terminal_size = size;
    if (terminal_size.rows == 0) terminal_size.rows = DEFAULT_ROWS;
    if (terminal_size.columns == 0) terminal_size.columns = DEFAULT_COLUMNS;
    mode = VideoMode{static_cast<uint8_t>(clamp(size.columns, DEFAULT_COLUMNS, 1)),
                     static_cast<uint8_t>(clamp(size.rows, DEFAULT_ROWS, 2)), 0};
    mode_known = true;
}

void blank_cells() {
    for (auto& row : cells)
        for (char& cell : row) cell = ' ';
}

// The rows up to the cursor's stay; when the screen has too few rows for
// them, the top ones go, so that the cursor stands above the bottom row.
void keep_cells_for(VideoMode old) {
    static char kept[MOST_CELLS][MOST_CELLS];
    const int last_text_row = mode.rows - 2;
    const int gone = cursor.row > last_text_row ? cursor.row - last_text_row : 0;
    for (int row = 0; row < MOST_CELLS; ++row)
        for (int column = 0; column < MOST_CELLS; ++column) {
            const bool inside = row + gone < old.rows && column < old.columns && row < mode.rows &&
                                column < mode.columns;
            kept[row][column] = inside ? cells[row + gone][column] : ' ';
        }
    for (int row = 0; row < MOST_CELLS; ++row)
        for (int column = 0; column < MOST_CELLS; ++column) cells[row][column] = kept[row][column];
    cursor.row = static_cast<uint8_t>(cursor.row - gone);
    if (cursor.column >= mode.columns) cursor.column = static_cast<uint8_t>(mode.columns - 1);
}

void erase_terminal_rows(int top, int bottom) {
    for (int row = top; row <= bottom; ++row) {
        send(terminfo::move_to(row, 0));
        send(terminfo::erase_to_line_end());
    }
}

void draw_everything() {
    drawing_held_back = false;
    rendition_set = false;
    begin_drawing();
    whole_screen_scrolls();
    for (int row = 0; row < terminal_size.rows; ++row) {
        send(terminfo::move_to(row, 0));
        int length = 0;
        if (row < mode.rows)
            for (int column = 0; column < mode.columns; ++column)
                if (cells[row][column] != ' ') length = column + 1;
        for (int column = 0; column < length; ++column) put_byte(cells[row][column]);
        if (length < terminal_size.columns) send(terminfo::erase_to_line_end());
    }
    terminal_at_known = false;
    place_terminal_cursor(cursor);
}

} // namespace

} // namespace platform

using namespace platform;

// A stop, a run in the background or a resize may have left the terminal
// showing something else: it is drawn anew, at its new size.
bool pc_screen_resized() {
    if (posix_terminal::screen_fd() < 0) return false;
    const bool lost = posix_terminal::screen_lost();
    const TerminalSize now = size_now();
    const bool resized = now.columns != 0 && now.rows != 0 &&
                         (now.columns != terminal_size.columns || now.rows != terminal_size.rows);
    if (resized) {
        const VideoMode old = mode;
        learn_mode(now);
        keep_cells_for(old);
    }
    if (in_background()) return resized; // saves drawing what flush would drop
    if (resized || lost || drawing_held_back) draw_everything();
    return resized;
}

VideoMode pc_video_mode() {
    if (!mode_known) {
        learn_mode(size_now());
        blank_cells();
    }
    return mode;
}

CursorPosition pc_cursor_position() {
    return cursor;
}

// In the background the cursor leaving a row ends its plain line.
void pc_set_cursor(uint8_t row, uint8_t column) {
    cursor = CursorPosition{row, column};
    switch (screen_now()) {
    case Screen::none:
        return;
    case Screen::plain:
        if (row != plain_row) end_plain_line();
        return;
    case Screen::drawn:
        place_terminal_cursor(cursor);
        return;
    }
}

// Only whole-width bands occur: the text area and the bottom row. A band of
// one row is cleared, since a terminal does not scroll a region of one row.
void pc_scroll_up(uint8_t lines, uint8_t, uint8_t top, uint8_t, uint8_t bottom, uint8_t) {
    pc_video_mode();
    for (int row = top; row <= bottom; ++row)
        for (int column = 0; column < MOST_CELLS; ++column)
            cells[row][column] =
                lines == 0 || row + lines > bottom ? ' ' : cells[row + lines][column];
    switch (screen_now()) {
    case Screen::none:
        return;
    case Screen::plain:
        if (plain_row >= top && plain_row <= bottom) end_plain_line();
        return;
    case Screen::drawn:
        break;
    }
    make_room();
    if (lines == 0 || lines > bottom - top) {
        erase_terminal_rows(top, bottom);
    } else {
        send(terminfo::set_scroll_region(top, bottom));
        send(terminfo::move_to(bottom, 0));
        for (int line = 0; line < lines; ++line) send(terminfo::scroll_one_line());
        whole_screen_scrolls();
    }
    terminal_at_known = false;
    place_terminal_cursor(cursor); // the cursor stays where it was
}

// Blanks to the line's end are erased, which never makes the terminal wrap
// or scroll; on the bottom row, so are the rows of a terminal taller than the PC's.
void pc_write_char_repeat(char character, uint8_t, uint16_t count) {
    pc_video_mode();
    for (int column = cursor.column; column < cursor.column + count && column < mode.columns;
         ++column)
        cells[cursor.row][column] = character;
    if (screen_now() != Screen::drawn || count == 0) return;
    place_terminal_cursor(cursor);
    if (character == ' ' && cursor.column + count >= mode.columns) {
        send(terminfo::erase_to_line_end());
        if (cursor.row == mode.rows - 1) erase_terminal_rows(mode.rows, terminal_size.rows - 1);
    } else {
        for (uint16_t i = 0; i < count; ++i) put_byte(character);
    }
    terminal_at_known = false;
    place_terminal_cursor(cursor);
}

void pc_put_cell(uint8_t row, uint8_t column, char character, uint8_t) {
    pc_video_mode();
    cells[row][column] = character;
    switch (screen_now()) {
    case Screen::none:
        return;
    case Screen::plain:
        put_plain(row, column, character);
        return;
    case Screen::drawn:
        break;
    }
    place_terminal_cursor(CursorPosition{row, column});
    put_byte(character);
    // Past the terminal's last column its cursor is in its own wrap state.
    terminal_at.column = static_cast<uint8_t>(column + 1);
    terminal_at_known = column + 1 < terminal_size.columns;
}

namespace posix_screen {

void update() {
    platform::flush();
}

} // namespace posix_screen
