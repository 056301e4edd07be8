/*
 * Reads the terminal's entry through the low-level curses interface and hands its capabilities out
 * as byte sequences. A successful setupterm call in load has to come before the sequence getters,
 * which read the current entry unguarded, while the size and key queries answer 0 or nullptr until
 * then. The same call settles whether put leaves padding to tputs or strips the marks itself.
 */
#include "terminfo.h"

#include <curses.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <term.h>

namespace terminfo {

namespace {

// Set as soon as setupterm succeeds, even if load then returns false: keys and sizes stay
// available on a terminal that can't be drawn on.
bool entry_loaded = false;
bool pads = true;

// terminfo gives a null pointer for an absent string and -1 for a cancelled one, so both are
// tested before the first byte is read.
bool usable(const char* capability) {
    return capability != nullptr && capability != reinterpret_cast<const char*>(-1) &&
           *capability != '\0';
}

// The slave side of a pseudo-terminal: no line, no line speed. Found by
// its device, since a terminal opened as /dev/tty is named so.
bool is_pseudo_terminal(int fd) {
    struct stat terminal {};
    if (fstat(fd, &terminal) != 0) return false;
    dev_t device = terminal.st_rdev;
#ifdef TIOCGDEV
    unsigned int actual = 0; // /dev/tty's own device number is not the terminal's
    if (ioctl(fd, TIOCGDEV, &actual) == 0) device = makedev(major(actual), minor(actual));
#endif
    DIR* folder = opendir("/dev/pts");
    if (folder == nullptr) return false;
    bool found = false;
    while (const dirent* entry = readdir(folder)) {
        struct stat node {};
        found = fstatat(dirfd(folder), entry->d_name, &node, 0) == 0 && S_ISCHR(node.st_mode) &&
                node.st_rdev == device;
        if (found) break;
    }
    closedir(folder);
    return found;
}

// "$<" digits, an optional fraction, '*' and '/', then '>': a padding mark.
size_t padding_length(const char* at) {
    // For "$<5>" the scan stops at index 3 and returns 4; "$<>" has no digits, returns 0 and is
    // put out as text.
    if (at[0] != '$' || at[1] != '<') return 0;
    size_t i = 2;
    bool digits = false;
    while ((at[i] >= '0' && at[i] <= '9') || at[i] == '.') {
        digits = true;
        ++i;
    }
    while (at[i] == '*' || at[i] == '/') ++i;
    return digits && at[i] == '>' ? i + 1 : 0;
}

} // namespace

bool load(int fd) {
    int status = 0;
    use_env(FALSE); // lines and columns as the entry has them, or none
    // With a status pointer given, setupterm returns an error instead of printing a message and
    // exiting.
    if (setupterm(nullptr, fd, &status) != OK) return false;
    entry_loaded = true;
    pads = !is_pseudo_terminal(fd);
    return usable(cursor_address) && usable(change_scroll_region) && usable(clr_eol);
}

int entry_lines() {
    return entry_loaded && lines > 0 ? lines : 0;
}

int entry_columns() {
    return entry_loaded && columns > 0 ? columns : 0;
}

const char* move_to(int row, int column) {
    // The result lies in a buffer that curses reuses, so put it out before building the next
    // sequence.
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

const char* normal_rendition() {
    return usable(exit_attribute_mode) ? exit_attribute_mode : "";
}

void put(const char* sequence, int (*put_byte)(int)) {
    if (sequence == nullptr) return;
    if (pads) {
        tputs(sequence, 1, put_byte);
        return;
    }
    for (const char* at = sequence; *at != '\0';) {
        const size_t padding = padding_length(at);
        if (padding > 0) {
            at += padding;
        } else {
            put_byte(static_cast<unsigned char>(*at++));
        }
    }
}

const char* key_sequence(Key key) {
    if (!entry_loaded) return nullptr;
    // The order must match Key, whose value is the index.
    const char* const sequences[KEY_COUNT] = {
        key_up, key_down, key_left, key_right, key_home, key_end, key_ppage, key_npage,
        key_ic, key_dc,   key_f1,   key_f2,    key_f3,   key_f4,  key_f5,    key_f6,
        key_f7, key_f8,   key_f9,   key_f10,   key_f11,  key_f12, key_btab,
    };
    const char* sequence = sequences[static_cast<int>(key)];
    return usable(sequence) ? sequence : nullptr;
}

} // namespace terminfo
