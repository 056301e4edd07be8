// The terminal that plays the PC's screen and keyboard, shared by the
// POSIX realisation's files.
#pragma once

namespace posix_terminal {

// The terminal of the run: standard input, standard output or /dev/tty,
// whichever is a terminal first; -1 when there is none.
int terminal_fd();

// The terminal that shows the output (standard output, or /dev/tty when
// that is redirected), whether or not it can be drawn on; -1 when there is none.
int display_fd();

// Where the screen is drawn: standard output when it is a terminal with
// cursor addressing, else the terminal; -1 when there is no screen.
int screen_fd();

// Standard output is a terminal that can be drawn on as a text screen.
bool output_is_screen();

// Raw keys, no echo, no signal keys; and back as found. Restoring is safe
// to repeat and to call from a signal handler.
void enter_run_mode();
void restore();

} // namespace posix_terminal
