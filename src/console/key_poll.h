/* The key poll: takes at most one waiting keystroke and never waits on the
   keyboard. With standard input redirected it reads one byte instead. */
#ifndef CONSOLE_KEY_POLL_H
#define CONSOLE_KEY_POLL_H

#include "console/text.h"

extern bool input_is_console;

/* The console: a character device that is the standard input or output device. */
bool is_console_device(u16 info);

/* Once at start: learn where keys come from, save break checking and switch it off. */
void setup_key_poll(void);
void restore_break_checking(void);

/* Empty, one character code, or 00h and a scan code. At the end of
   redirected input the run ends here. */
Text poll_key(void);

#endif
