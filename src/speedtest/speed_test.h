/* The speed test: the whole program, from the start-up checks to the end of
   the run. Each PC's start-up code calls run_speed_test, which never returns. */
#ifndef SPEEDTEST_SPEED_TEST_H
#define SPEEDTEST_SPEED_TEST_H

#include "platform/pc_types.h"

NORETURN void run_speed_test(void);

#endif
