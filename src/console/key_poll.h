// The key poll: takes at most one waiting keystroke and never waits on the
// keyboard. With standard input redirected it reads one byte instead.
#pragma once

#include "console/text.h"

extern bool input_is_console;

// Once at start: learn where keys come from, save break checking and switch it off.
void setup_key_poll();
void restore_break_checking();

// Empty, one character code, or 00h and a scan code. At the end of
// redirected input the run ends here.
Text poll_key();
