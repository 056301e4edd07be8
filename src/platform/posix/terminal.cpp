// The ways into and out of the terminal. The run settings (raw keys, no
// echo, no signal keys) are put on the terminal only while the process is
// in its foreground, and put back on every way out: the end of the run,
// every signal whose default ends the process (which then ends by that
// signal), and a stop from outside (taken again on the continue). The
// handlers make only async-signal-safe calls. The scroll region needs no
// putting back here: the screen changes it only within one write that also
// sets it back.
#include "terminal.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "keys_left.h"
#include "signal_actions.h"
#include "signals_held_back.h"
#include "terminfo.h"

namespace posix_terminal {

namespace {

struct Terminal {
    bool looked = false;
    int fd = -1; // whose settings the run changes: standard input, else the display
    int display = -1;
    int screen = -1;
    bool output_is_screen = false;
};

Terminal terminal;

// Shared with the signal handlers.
volatile sig_atomic_t run_wanted = 0;       // between enter_run_mode and restore
volatile sig_atomic_t settings_changed = 0; // the run settings are on the terminal
volatile sig_atomic_t settings_saved = 0;   // found_settings holds the terminal as found
volatile sig_atomic_t continued = 0;
termios found_settings{};

struct sigaction saved_interrupt {};
struct sigaction saved_quit {};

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
    // The entry tells the keys too, so it is loaded even where nothing is shown.
    const bool drawable = terminal.fd >= 0 && terminfo::load(shown >= 0 ? shown : terminal.fd);
    if (shown < 0 || !drawable) return; // no cursor addressing: plain lines
    if (!in_foreground(shown)) return;  // the shell's screen is not ours to draw on
    terminal.screen = shown;
    terminal.output_is_screen = shown == STDOUT_FILENO;
}

// The signals whose default does not end the process, and those the run
// treats otherwise: SIGINT and SIGQUIT are ignored for the run, SIGFPE is a
// failure of the run and SIGPIPE a device error. Every other number, up to
// the highest, ends it: so also the real-time ones and those the C library
// keeps for itself.
bool ends_the_process(int number) {
    switch (number) {
    case SIGCHLD:
    case SIGCONT:
    case SIGURG:
    case SIGWINCH:
    case SIGKILL:
    case SIGSTOP:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGINT:
    case SIGQUIT:
    case SIGFPE:
    case SIGPIPE:
#ifdef SIGINFO
    case SIGINFO:
#endif
        return false;
    default:
        return true;
    }
}
const int stop_signals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

constexpr int MOST_SIGNALS = 128;
posix_signals::SavedAction saved_actions[MOST_SIGNALS];
bool signal_taken[MOST_SIGNALS];

// While the terminal is changed or put back, no handler cuts in. The set is
// made on the first call, always outside a handler (SIGRTMAX is a call).
const sigset_t& handled_signals() {
    static sigset_t set;
    static bool made = false;
    if (made) return set;
    sigemptyset(&set);
    for (int number = 1; number <= posix_signals::highest_signal(); ++number)
        if (ends_the_process(number)) sigaddset(&set, number); // refused for the library's own
    for (int number : stop_signals) sigaddset(&set, number);
    sigaddset(&set, SIGCONT);
    made = true;
    return set;
}

// A background process that sets the terminal is stopped by SIGTTOU, unless
// it blocks that signal; the callers look at the foreground first, and a
// process moved to the background in between must still never stop.
void set_terminal(const termios& settings) {
    const SignalsHeldBack ttou(SIGTTOU);
    tcsetattr(terminal.fd, TCSANOW, &settings);
}

// The run's settings: only what the keys need. Ctrl+C, Ctrl+\, Ctrl+Z,
// Ctrl+V and Ctrl+O are keys, and Ctrl+S holds no output. Enter stays a
// line end and a read waits for a byte, so that a shell that puts nothing
// back after a SIGKILL can still read its lines; the key poll looks before
// it reads. ECHONL does nothing without ICANON: it tells the run's settings
// from a line editor's mode made from them (busybox sh turns it off), which
// the editor puts back itself. All else is as found.
constexpr tcflag_t RUN_LOCAL_OFF = ECHO | ICANON | ISIG | IEXTEN;
constexpr tcflag_t RUN_LOCAL_ON = ECHONL;
constexpr tcflag_t RUN_LOCAL = RUN_LOCAL_OFF | RUN_LOCAL_ON;
constexpr tcflag_t RUN_INPUT_OFF = IXON;

termios run_settings_of(const termios& found) {
    termios run = found;
    run.c_lflag = (found.c_lflag & ~RUN_LOCAL) | RUN_LOCAL_ON;
    run.c_iflag &= ~RUN_INPUT_OFF;
    run.c_cc[VMIN] = 1;
    run.c_cc[VTIME] = 0;
    return run;
}

// The terminal still holds the run's settings: no shell put its own back
// after a stop. What is not the run's may have been set meanwhile (stty).
bool holds_run_settings(const termios& now) {
    return (now.c_lflag & RUN_LOCAL) == RUN_LOCAL_ON && (now.c_iflag & RUN_INPUT_OFF) == 0 &&
           now.c_cc[VMIN] == 1 && now.c_cc[VTIME] == 0;
}

// What was set while the run was stopped is kept, but for the run's own.
void keep_changes_of(const termios& now) {
    termios kept = now;
    kept.c_lflag = (now.c_lflag & ~RUN_LOCAL) | (found_settings.c_lflag & RUN_LOCAL);
    kept.c_iflag = (now.c_iflag & ~RUN_INPUT_OFF) | (found_settings.c_iflag & RUN_INPUT_OFF);
    kept.c_cc[VMIN] = found_settings.c_cc[VMIN];
    kept.c_cc[VTIME] = found_settings.c_cc[VTIME];
    found_settings = kept;
}

// The settings to put back are read anew whenever the terminal is taken:
// they are the terminal as its foreground job left it, as changed while the
// run was stopped. Called with the handled signals blocked, or from a handler.
void take_terminal() {
    if (!run_wanted || settings_changed || terminal.fd < 0 || !in_foreground(terminal.fd)) return;
    termios now{};
    if (tcgetattr(terminal.fd, &now) != 0) return;
    if (settings_saved && holds_run_settings(now))
        keep_changes_of(now);
    else
        found_settings = now;
    settings_saved = 1;
    settings_changed = 1; // first, so that an ending signal in between puts them back
    set_terminal(run_settings_of(found_settings));
}

// The settings found go back wherever the terminal still holds the run's,
// also from the background, where a shell that puts nothing back after a
// stop left them. Settings someone else made since are theirs. TCSANOW
// keeps keys typed during the run for whatever reads the terminal next,
// all but its end of file and signal keys; in the background the keys
// waiting are the foreground job's.
void give_terminal_back() {
    if (!settings_changed) return;
    settings_changed = 0;
    termios now{};
    if (tcgetattr(terminal.fd, &now) != 0 || !holds_run_settings(now)) return;
    keep_changes_of(now);
    if (in_foreground(terminal.fd))
        posix_keys_left::drop_shell_controls(terminal.fd, found_settings);
    set_terminal(found_settings);
}

struct sigaction action_of(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = handled_signals();
    return action;
}

void set_action(int number, void (*handler)(int)) {
    const struct sigaction action = action_of(handler);
    sigaction(number, &action, nullptr);
}

// The terminal back as found before the process stops, for the shell.
void on_stop_signal(int number) {
    const int saved_errno = errno;
    give_terminal_back();
    set_action(number, SIG_DFL);
    raise(number);
    posix_signals::unblock(number); // stops here until continued
    set_action(number, on_stop_signal);
    take_terminal(); // also when the system did not stop an orphaned process group
    errno = saved_errno;
}

// After any stop, SIGSTOP too (which no handler sees), the terminal is as
// its foreground job left it: some shells put their settings back, others
// leave the run's. In the foreground the run's settings go on again; in the
// background the terminal is given back and no key is read.
void on_continue(int) {
    const int saved_errno = errno;
    continued = 1;
    if (!in_foreground(terminal.fd)) give_terminal_back();
    termios now{};
    if (settings_changed && (tcgetattr(terminal.fd, &now) != 0 || !holds_run_settings(now)))
        settings_changed = 0;
    take_terminal();
    errno = saved_errno;
}

// A number the C library keeps for itself is given the action the library
// set on the first ending signal it took.
int model_signal = 0;

void take(int number, void (*handler)(int)) {
    if (number <= 0 || number >= MOST_SIGNALS || signal_taken[number]) return;
    posix_signals::SavedAction& saved = saved_actions[number];
    signal_taken[number] = posix_signals::take(number, action_of(handler), model_signal, saved);
    if (signal_taken[number] && !saved.kept_by_library && handler == end_by_signal &&
        model_signal == 0)
        model_signal = number;
}

struct HandlersHeldBack : SignalsHeldBack {
    HandlersHeldBack() : SignalsHeldBack(handled_signals()) {}
};

} // namespace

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

// A terminal that is not the controlling one (tcgetpgrp fails) is another
// session's: as in the background, it is never changed.
bool in_foreground(int fd) {
    return tcgetpgrp(fd) == getpgrp();
}

bool in_background(int fd) {
    const pid_t foreground = tcgetpgrp(fd);
    return foreground >= 0 && foreground != getpgrp();
}

// The terminal back as found, then the process ends by the signal itself,
// so that its parent sees why.
void end_by_signal(int number) {
    give_terminal_back();
    posix_signals::set_default(number);
    posix_signals::raise_signal(number);
    posix_signals::unblock(number);
    _exit(128 + number); // a fault signal the system holds back ends here
}

void take_signals() {
    const HandlersHeldBack held;
    for (int number = 1; number <= posix_signals::highest_signal(); ++number)
        if (ends_the_process(number)) take(number, end_by_signal);
    for (int number : stop_signals) take(number, on_stop_signal);
    take(SIGCONT, on_continue);
}

void restore_signals() {
    const HandlersHeldBack held;
    for (int number = 1; number < MOST_SIGNALS; ++number) {
        if (!signal_taken[number]) continue;
        signal_taken[number] = false;
        posix_signals::put_back(number, saved_actions[number]);
    }
}

void enter_run_mode() {
    look();
    const HandlersHeldBack held;
    if (run_wanted) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &saved_interrupt);
    sigaction(SIGQUIT, &ignore, &saved_quit);
    run_wanted = 1;
    take_terminal();
}

void restore() {
    const HandlersHeldBack held;
    if (!run_wanted) return;
    run_wanted = 0;
    give_terminal_back();
    sigaction(SIGINT, &saved_interrupt, nullptr);
    sigaction(SIGQUIT, &saved_quit, nullptr);
}

bool keyboard_taken() {
    if (!run_wanted || terminal.fd < 0 || !in_foreground(terminal.fd)) return false;
    if (settings_changed) return true;
    const HandlersHeldBack held;
    take_terminal();
    return settings_changed;
}

bool screen_lost() {
    if (!continued) return false;
    continued = 0;
    return true;
}

} // namespace posix_terminal
