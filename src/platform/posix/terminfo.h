// The few terminal capabilities the screen and the keyboard need, from terminfo.
#pragma once

namespace terminfo {

// Loads the entry of $TERM for the terminal on fd; false when it lacks
// cursor addressing, line clearing or a scroll region.
bool load(int fd);

// The size the entry gives, for a terminal that tells none; 0 where it has none.
int entry_lines();
int entry_columns();

const char* move_to(int row, int column);
const char* set_scroll_region(int top, int bottom);
const char* erase_to_line_end();
const char* scroll_one_line();  // at the bottom of the scroll region
const char* normal_rendition(); // no colour, no bold: "" when the entry has none

// Hands a sequence to put_byte as the terminal needs it. The entry's
// padding marks ("$<5>") are never text: a pseudo-terminal has no line
// speed to pad for, so there they are dropped; elsewhere they become the
// delays or pad characters the line needs.
void put(const char* sequence, int (*put_byte)(int));

enum class Key {
    up,
    down,
    left,
    right,
    home,
    end,
    page_up,
    page_down,
    insert,
    erase,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    back_tab,
};
constexpr int KEY_COUNT = static_cast<int>(Key::back_tab) + 1;

// What the terminal sends for the key (its key_* capability), or nullptr.
const char* key_sequence(Key key);

} // namespace terminfo
