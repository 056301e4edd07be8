// Standard input and output, and what kind of file each is.
#include <cerrno>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"
#include "terminal.h"

namespace platform {

static bool is_null_device(const struct stat& file) {
    struct stat null {};
    return stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) && file.st_rdev == null.st_rdev;
}

// A terminal is the console; but standard output is the console only where
// it can be drawn on, so a terminal without cursor addressing gets plain lines.
uint16_t device_info(uint8_t handle) {
    struct stat file {};
    if (fstat(handle, &file) != 0 || !S_ISCHR(file.st_mode)) return 0;
    if (is_null_device(file)) return DEVICE_IS_CHARACTER | DEVICE_IS_NUL;
    const bool console =
        isatty(handle) && (handle == STANDARD_INPUT || posix_terminal::output_is_screen());
    if (!console) return DEVICE_IS_CHARACTER;
    return DEVICE_IS_CHARACTER | DEVICE_IS_CONSOLE_INPUT | DEVICE_IS_CONSOLE_OUTPUT;
}

static void wait_until_ready(int fd, short events) {
    pollfd ready{fd, events, 0};
    poll(&ready, 1, -1);
}

IoStatus read_input_byte(uint8_t& byte) {
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, &byte, 1);
        if (got == 1) return IoStatus::done;
        if (got == 0) return IoStatus::end_of_input;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return IoStatus::device_error;
        wait_until_ready(STDIN_FILENO, POLLIN);
    }
}

// A write the system completes in part, or not at all for want of space, is
// no device error: it is let go and output goes on.
IoStatus write_output(const char* bytes, uint16_t count) {
    for (;;) {
        if (write(STDOUT_FILENO, bytes, count) >= 0) return IoStatus::done;
        if (errno == EINTR) continue;
        if (errno == ENOSPC || errno == EFBIG) return IoStatus::done;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return IoStatus::device_error;
        wait_until_ready(STDOUT_FILENO, POLLOUT);
    }
}

IoStatus direct_console_output(char character) {
    return write_output(&character, 1);
}

} // namespace platform
