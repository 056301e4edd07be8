#include "terminfo.h"

#include <curses.h>
#include <term.h>

namespace terminfo {

static bool usable(const char* capability) {
    return capability != nullptr && capability != reinterpret_cast<const char*>(-1) &&
           *capability != '\0';
}

bool load(int fd) {
    int status = 0;
    if (setupterm(nullptr, fd, &status) != OK) return false;
    return usable(cursor_address) && usable(change_scroll_region) && usable(clr_eol);
}

const char* move_to(int row, int column) {
    return tiparm(cursor_address, row, column);
}

const char* set_scroll_region(int top, int bottom) {
    return tiparm(change_scroll_region, top, bottom);
}

const char* erase_to_line_end() {
    return clr_eol;
}

const char* scroll_one_line() {
    return usable(scroll_forward) ? scroll_forward : "\n";
}

void put(const char* sequence, int (*put_byte)(int)) {
    tputs(sequence, 1, put_byte);
}

} // namespace terminfo
