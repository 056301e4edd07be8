/* The console and clock services of the speed test. */
#ifndef CONSOLE_CONSOLE_H
#define CONSOLE_CONSOLE_H

#include "console/console_output.h"
#include "console/key_poll.h"
#include "console/number_text.h"
#include "console/text.h"
#include "console/time_text.h"

#endif
