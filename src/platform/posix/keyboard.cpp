// The terminal as the PC's keyboard: each byte typed is one keystroke.
// Nothing is echoed and a look never waits (the run mode reads with VMIN 0).
#include <unistd.h>

#include "platform/platform.h"
#include "terminal.h"

namespace platform {

namespace {

constexpr uint16_t CTRL_AT = 0x0300; // a NUL byte, read as Ctrl+@ would be

int waiting = -1; // a byte read but not yet taken

} // namespace

bool key_waiting() {
    if (waiting >= 0) return true;
    unsigned char byte = 0;
    if (read(STDIN_FILENO, &byte, 1) != 1) return false;
    waiting = byte;
    return true;
}

uint16_t take_key() {
    if (!key_waiting()) return 0;
    const int byte = waiting;
    waiting = -1;
    return byte == 0 ? CTRL_AT : static_cast<uint16_t>(byte);
}

} // namespace platform
