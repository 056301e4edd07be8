// The text screen: the visible window of the console, as it stood at start.
// Rows and columns count from its top left corner.
#include <algorithm>

#include "console.h"
#include "platform/platform.h"

namespace {

constexpr uint8_t NO_SCREEN_COLUMNS = 80; // the line width when there is no console
constexpr uint8_t NO_SCREEN_ROWS = 25;
constexpr int MOST_CELLS = 255; // a BIOS row or column number is one byte

struct Window {
    HANDLE buffer; // nullptr: no screen, nothing is drawn
    SHORT left;
    SHORT top;
    uint8_t columns;
    uint8_t rows;
};

Window find_window() {
    const HANDLE buffer = win32_console::screen();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (buffer == nullptr || !GetConsoleScreenBufferInfo(buffer, &info))
        return Window{nullptr, 0, 0, NO_SCREEN_COLUMNS, NO_SCREEN_ROWS};
    const SMALL_RECT& shown = info.srWindow;
    const int columns = std::clamp(shown.Right - shown.Left + 1, 1, MOST_CELLS);
    const int rows = std::clamp(shown.Bottom - shown.Top + 1, 1, MOST_CELLS);
    return Window{buffer, shown.Left, shown.Top, static_cast<uint8_t>(columns),
                  static_cast<uint8_t>(rows)};
}

const Window& window() {
    static const Window found = find_window();
    return found;
}

COORD cell(int row, int column) {
    const Window& w = window();
    return COORD{static_cast<SHORT>(w.left + std::min(column, w.columns - 1)),
                 static_cast<SHORT>(w.top + std::min(row, w.rows - 1))};
}

void fill_rows(char character, uint8_t attribute, int top, int left, int bottom, int right) {
    const DWORD width = static_cast<DWORD>(right - left + 1);
    DWORD written = 0;
    for (int row = top; row <= bottom; ++row) {
        FillConsoleOutputCharacterA(window().buffer, character, width, cell(row, left), &written);
        FillConsoleOutputAttribute(window().buffer, attribute, width, cell(row, left), &written);
    }
}

} // namespace

// The window is taken as it stood at start.
bool pc_screen_resized() {
    return false;
}

VideoMode pc_video_mode() {
    return VideoMode{window().columns, window().rows, 0};
}

CursorPosition pc_cursor_position() {
    const Window& w = window();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (w.buffer == nullptr || !GetConsoleScreenBufferInfo(w.buffer, &info))
        return CursorPosition{0, 0};
    const int row = std::clamp(info.dwCursorPosition.Y - w.top, 0, w.rows - 1);
    const int column = std::clamp(info.dwCursorPosition.X - w.left, 0, w.columns - 1);
    return CursorPosition{static_cast<uint8_t>(row), static_cast<uint8_t>(column)};
}

void pc_set_cursor(uint8_t row, uint8_t column) {
    if (window().buffer != nullptr) SetConsoleCursorPosition(window().buffer, cell(row, column));
}

// Lines beyond the height of the rectangle clear it, as 0 lines does.
void pc_scroll_up(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                  uint8_t right) {
    const Window& w = window();
    if (w.buffer == nullptr) return;
    const int last_row = std::min<int>(bottom, w.rows - 1);
    const int last_column = std::min<int>(right, w.columns - 1);
    if (top > last_row || left > last_column) return;
    if (lines == 0 || lines > last_row - top) {
        fill_rows(' ', attribute, top, left, last_row, last_column);
        return;
    }
    // The rows below the first move up onto it; the rows they leave are filled.
    const COORD corner = cell(top, left);
    const COORD far_corner = cell(last_row, last_column);
    const SMALL_RECT area{corner.X, corner.Y, far_corner.X, far_corner.Y};
    const SMALL_RECT moved{corner.X, static_cast<SHORT>(corner.Y + lines), far_corner.X,
                           far_corner.Y};
    CHAR_INFO blank{};
    blank.Char.AsciiChar = ' ';
    blank.Attributes = attribute;
    ScrollConsoleScreenBufferA(w.buffer, &moved, &area, corner, &blank);
}

// From the cursor on, row after row, to the bottom of the window at most;
// the cursor does not move.
void pc_write_char_repeat(char character, uint8_t attribute, uint16_t count) {
    const Window& w = window();
    if (w.buffer == nullptr) return;
    const CursorPosition from = pc_cursor_position();
    int column = from.column;
    for (int row = from.row; count != 0 && row < w.rows; ++row, column = 0) {
        const uint16_t run = static_cast<uint16_t>(std::min<int>(count, w.columns - column));
        fill_rows(character, attribute, row, column, row, column + run - 1);
        count = static_cast<uint16_t>(count - run);
    }
}

void pc_put_cell(uint8_t row, uint8_t column, char character, uint8_t attribute) {
    const Window& w = window();
    if (w.buffer == nullptr || row >= w.rows || column >= w.columns) return;
    CHAR_INFO content{};
    content.Char.AsciiChar = character;
    content.Attributes = attribute;
    const COORD at = cell(row, column);
    SMALL_RECT area{at.X, at.Y, at.X, at.Y};
    WriteConsoleOutputA(w.buffer, &content, COORD{1, 1}, COORD{0, 0}, &area);
}
