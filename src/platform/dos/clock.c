/* The time of day: DOS function 2Ch. */
#include "platform/dos/dos_calls.h"
#include "platform/platform.h"

ClockTime pc_get_time(void) {
    ClockTime time;
    dos_time(&time);
    return time;
}
