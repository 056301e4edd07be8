/* The time of day as the text HH:MM:SS, rounded half up to a whole second. */
#ifndef CONSOLE_TIME_TEXT_H
#define CONSOLE_TIME_TEXT_H

#include "console/text.h"
#include "platform/platform.h"

#define TIME_TEXT_LENGTH 8

/* The text's digits are looked up, not divided out: a division costs more
   on the PCs the program was made for. Two digits for each of the hour, the
   minute and the second. */
extern const char DIGIT_PAIRS[];

/* The time of day one second on, from 50 hundredths: the hour reads 24 in
   the last half second of a day. */
ClockTime rounded_up(const ClockTime* time);

/* Asks the clock anew on every call. */
Text read_time_text(void);

#endif
