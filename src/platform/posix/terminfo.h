// The few terminal capabilities the screen needs, from terminfo.
#pragma once

namespace terminfo {

// Loads the entry of $TERM for the terminal on fd; false when it lacks
// cursor addressing, line clearing or a scroll region.
bool load(int fd);

const char* move_to(int row, int column);
const char* set_scroll_region(int top, int bottom);
const char* erase_to_line_end();
const char* scroll_one_line(); // at the bottom of the scroll region

// Hands a sequence to put_byte as the terminal needs it: the entry's
// padding marks ("$<5>") become delays or nothing, never text.
void put(const char* sequence, int (*put_byte)(int));

} // namespace terminfo
