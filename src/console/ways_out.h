/* The two ways out of a run that the console services take: a failure, and
   the end of redirected input. The speed test supplies both. */
#ifndef CONSOLE_WAYS_OUT_H
#define CONSOLE_WAYS_OUT_H

#include "platform/pc_types.h"

NORETURN void raise_failure(void); /* enters the failure trap */
NORETURN void end_program(void);   /* puts back what the start changed and exits with 0 */

#endif
