/* The time of day as the text HH:MM:SS, rounded half up to a whole second. */
#ifndef CONSOLE_TIME_TEXT_H
#define CONSOLE_TIME_TEXT_H

#include "console/text.h"
#include "platform/platform.h"

#define TIME_TEXT_LENGTH 8

/* The text is looked up, not divided out: a division costs more on the PCs
   the program was made for. The hour and the second are two digits; the
   minute, with the colons on either side, four bytes. */
extern const char DIGIT_PAIRS[];
extern const char COLON_MINUTES[];

/* The time of day one second on, from 50 hundredths: the hour reads 24 in
   the last half second of a day. */
ClockTime rounded_up(const ClockTime* time);

/* Asks the clock anew on every call. */
Text read_time_text(void);

#endif
