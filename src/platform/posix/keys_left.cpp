// With line editing and the signal keys off for the run, Ctrl+D, Ctrl+C,
// Ctrl+\ and Ctrl+Z typed while a second is counted wait on the terminal
// as plain bytes. Left so for the shell, they would end it (Ctrl+D at an
// empty line) or stand at the start of its next command line. They are
// taken out: the bytes waiting are read, and all the others are put back,
// in order, as typed input. Where the system lets no process put input back
// on its terminal, the bytes read are lost, and all that was typed with
// them: a key lost is less harm than a shell ended. Only async-signal-safe
// calls.
#include "keys_left.h"

#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace posix_keys_left {

namespace {

constexpr int MOST_WAITING = 4096; // what a terminal holds unread

bool is_shell_control(unsigned char byte, const termios& put_back) {
    const int controls[] = {VEOF, VINTR, VQUIT, VSUSP};
    for (int index : controls)
        if (put_back.c_cc[index] != _POSIX_VDISABLE && put_back.c_cc[index] == byte) return true;
    return false;
}

bool waiting(int fd) {
    pollfd ready{fd, POLLIN, 0};
    poll(&ready, 1, 0);
    return ready.revents & POLLIN;
}

void put_back_byte(int fd, unsigned char byte) {
#ifdef TIOCSTI
    ioctl(fd, TIOCSTI, &byte);
#else
    (void)fd;
    (void)byte;
#endif
}

} // namespace

void drop_shell_controls(int fd, const termios& put_back) {
    const int saved_errno = errno;
    unsigned char bytes[MOST_WAITING];
    int length = 0;
    while (length < MOST_WAITING && waiting(fd)) {
        const ssize_t got = read(fd, bytes + length, static_cast<size_t>(MOST_WAITING - length));
        if (got <= 0) break; // hung up, or no longer the foreground, since the look
        length += static_cast<int>(got);
    }
    for (int i = 0; i < length; ++i)
        if (!is_shell_control(bytes[i], put_back)) put_back_byte(fd, bytes[i]);
    errno = saved_errno;
}

} // namespace posix_keys_left
