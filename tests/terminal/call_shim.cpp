// Loaded into the built program (LD_PRELOAD), makes some of its calls of
// the C library behave as some systems and moments make them, each when
// its variable is set:
//   SHIM_WRITE_AT_MOST=n  a write takes at most n bytes, as a terminal or a
//                         socket may cut a write short;
//   SHIM_NO_PUT_BACK=1    input cannot be put back on a terminal (TIOCSTI),
//                         as where the system forbids it;
//   SHIM_HOLD_KEY=file    the first look at standard input that finds a byte
//                         makes the file, then returns only once the process
//                         is no longer in its terminal's foreground: between
//                         that look and the read, the run is sent on in the
//                         background.
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

namespace {

template <typename Function> Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool key_held = false;

void hold_until_in_the_background(const char* file) {
    key_held = true;
    close(open(file, O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    const timespec pause{0, 10'000'000};
    while (tcgetpgrp(STDIN_FILENO) == getpgrp()) nanosleep(&pause, nullptr);
}

} // namespace

extern "C" {

ssize_t write(int fd, const void* bytes, size_t count) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    const char* limit = getenv("SHIM_WRITE_AT_MOST");
    if (limit != nullptr) {
        const size_t most = strtoul(limit, nullptr, 10);
        if (count > most) count = most;
    }
    return real(fd, bytes, count);
}

int ioctl(int fd, unsigned long request, ...) {
    static const auto real = next<int (*)(int, unsigned long, void*)>("ioctl");
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    if (request == TIOCSTI && getenv("SHIM_NO_PUT_BACK") != nullptr) {
        errno = EIO;
        return -1;
    }
    return real(fd, request, argument);
}

int poll(pollfd* fds, nfds_t count, int timeout) {
    static const auto real = next<int (*)(pollfd*, nfds_t, int)>("poll");
    const int ready = real(fds, count, timeout);
    const char* file = getenv("SHIM_HOLD_KEY");
    if (file != nullptr && !key_held && ready == 1 && fds[0].fd == STDIN_FILENO &&
        (fds[0].revents & POLLIN))
        hold_until_in_the_background(file);
    return ready;
}

} // extern "C"
