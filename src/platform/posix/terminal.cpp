#include "terminal.h"

#include <csignal>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "terminfo.h"

namespace posix_terminal {

namespace {

struct Terminal {
    bool looked = false;
    int fd = -1;
    int display = -1;
    int screen = -1;
    bool output_is_screen = false;
};

Terminal terminal;

// Saved once when the run mode is entered; restore() puts them back.
struct Saved {
    volatile sig_atomic_t active = 0;
    bool has_termios = false;
    termios settings{};
    struct sigaction interrupt {};
    struct sigaction quit {};
};

Saved saved;

// Opened above the standard handles, so a closed one is never taken over.
int open_controlling_terminal() {
    const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 || fd > STDERR_FILENO) return fd;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(fd);
    return moved;
}

void look() {
    if (terminal.looked) return;
    terminal.looked = true;
    const int shown = isatty(STDOUT_FILENO) ? STDOUT_FILENO : open_controlling_terminal();
    terminal.display = shown;
    terminal.fd = isatty(STDIN_FILENO) ? STDIN_FILENO : shown;
    if (shown < 0 || !terminfo::load(shown)) return; // no cursor addressing: plain lines
    terminal.screen = shown;
    terminal.output_is_screen = shown == STDOUT_FILENO;
}

} // namespace

int terminal_fd() {
    look();
    return terminal.fd;
}

int display_fd() {
    look();
    return terminal.display;
}

int screen_fd() {
    look();
    return terminal.screen;
}

bool output_is_screen() {
    look();
    return terminal.output_is_screen;
}

void enter_run_mode() {
    if (saved.active) return;
    const int fd = terminal_fd();
    saved.has_termios = fd >= 0 && tcgetattr(fd, &saved.settings) == 0;

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &saved.interrupt);
    sigaction(SIGQUIT, &ignore, &saved.quit);
    saved.active = 1;

    if (!saved.has_termios) return;
    termios run = saved.settings;
    run.c_lflag &= ~(ECHO | ICANON | ISIG | IEXTEN); // Ctrl+C, Ctrl+\ and Ctrl+Z are keys
    run.c_iflag &= ~(IXON | ICRNL | INLCR | IGNCR);  // Ctrl+S stops nothing; Enter reads as 0Dh
    run.c_cc[VMIN] = 0;                              // a read never waits
    run.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &run);
}

// TCSANOW keeps keys typed during the run for whatever reads the terminal next.
void restore() {
    if (!saved.active) return;
    saved.active = 0;
    if (saved.has_termios) tcsetattr(terminal.fd, TCSANOW, &saved.settings);
    sigaction(SIGINT, &saved.interrupt, nullptr);
    sigaction(SIGQUIT, &saved.quit, nullptr);
}

} // namespace posix_terminal
