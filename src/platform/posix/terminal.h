// The terminal that plays the PC's screen and keyboard, shared by the
// POSIX realisation's files.
#pragma once

namespace posix_terminal {

// The terminal that shows the output (standard output, or /dev/tty when
// that is redirected), whether or not it can be drawn on; -1 when there is none.
int display_fd();

// Where the screen is drawn: standard output when it is a terminal with
// cursor addressing, else the terminal; -1 when there is no screen. A run
// started in the background of its terminal has no screen.
int screen_fd();

// Standard output is a terminal that can be drawn on as a text screen.
bool output_is_screen();

// The terminal may be changed by this process: it is its controlling
// terminal, and this process's group is its foreground.
bool in_foreground(int fd);

// Another process group is the terminal's foreground. A terminal that has
// hung up tells no foreground: it is neither.
bool in_background(int fd);

// Raw keys, no echo, no signal keys; and back as found. The settings are
// changed only in the terminal's foreground and taken again on a continue.
void enter_run_mode();
void restore();

// The run settings are on the terminal, so keys may be read; takes them
// first when the run has come to the foreground.
bool keyboard_taken();

// The signals that end or stop the process put the terminal back first;
// a signal ignored at start stays ignored.
void take_signals();
void restore_signals();

// The terminal put back, then the process ended by that signal.
[[noreturn]] void end_by_signal(int number);

// The terminal was given back while the process was stopped, so others may
// have drawn on it: true once after each continue.
bool screen_lost();

} // namespace posix_terminal
