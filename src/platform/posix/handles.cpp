// Standard input and output, and what kind of file each is.
#include <cerrno>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"
#include "run_control.h"
#include "screen.h"
#include "terminal.h"

namespace platform {

namespace {

bool is_null_device(const struct stat& file) {
    struct stat null {};
    return stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) && file.st_rdev == null.st_rdev;
}

void wait_until_ready(int fd, short events) {
    pollfd ready{fd, events, 0};
    poll(&ready, 1, -1);
}

IoStatus device_error() {
    posix_run::hold_signals_for_failure();
    return IO_DEVICE_ERROR;
}

// Output is gathered up to the end of its line and written with one call,
// as a line-buffered stream is, so that nothing else written to the same
// file or terminal (another process, the echo of a key) lands inside a line.
char line[512];
size_t line_length = 0;

// A write the system completes in part goes on with the rest; one it cannot
// complete for want of space is no device error: the line is let go.
IoStatus write_line() {
    const char* bytes = line;
    size_t left = line_length;
    line_length = 0;
    while (left > 0) {
        const ssize_t sent = write(STDOUT_FILENO, bytes, left);
        if (sent > 0) {
            bytes += sent;
            left -= static_cast<size_t>(sent);
            continue;
        }
        if (sent == 0 || errno == ENOSPC || errno == EFBIG) return IO_DONE;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return device_error();
        wait_until_ready(STDOUT_FILENO, POLLOUT);
    }
    return IO_DONE;
}

} // namespace

} // namespace platform

using namespace platform;

// A terminal is the console; but standard output is the console only where
// it can be drawn on, so a terminal without cursor addressing gets plain lines.
uint16_t pc_device_info(uint8_t handle) {
    struct stat file {};
    if (fstat(handle, &file) != 0 || !S_ISCHR(file.st_mode)) return 0;
    if (is_null_device(file)) return PC_DEVICE_IS_CHARACTER | PC_DEVICE_IS_NUL;
    const bool console =
        isatty(handle) && (handle == PC_STANDARD_INPUT || posix_terminal::output_is_screen());
    if (!console) return PC_DEVICE_IS_CHARACTER;
    return PC_DEVICE_IS_CHARACTER | PC_DEVICE_IS_CONSOLE_INPUT | PC_DEVICE_IS_CONSOLE_OUTPUT;
}

// A read may wait: the screen is brought up to date first.
IoStatus pc_read_input_byte(uint8_t* byte) {
    posix_screen::update();
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, byte, 1);
        if (got == 1) return IO_DONE;
        if (got == 0) return IO_END_OF_INPUT;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return device_error();
        wait_until_ready(STDIN_FILENO, POLLIN);
    }
}

IoStatus pc_write_output(const char* bytes, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) {
        line[line_length++] = bytes[i];
        if (bytes[i] != '\n' && line_length < sizeof line) continue;
        if (write_line() == IO_DEVICE_ERROR) return IO_DEVICE_ERROR;
    }
    return IO_DONE;
}

// The bell sounds at once, after whatever the screen or the line holds.
IoStatus pc_direct_console_output(char character) {
    posix_screen::update();
    line[line_length++] = character;
    return write_line();
}
