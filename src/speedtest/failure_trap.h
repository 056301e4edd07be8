/* The failure trap: a failure anywhere after the trap is armed writes
   "ERROR", sounds the bell and ends the run. */
#ifndef SPEEDTEST_FAILURE_TRAP_H
#define SPEEDTEST_FAILURE_TRAP_H

#include "platform/pc_types.h"

typedef struct FailureTrap {
    void (*handler)(void); /* none until armed */
    bool handling;         /* set when a failure is taken; never cleared */
} FailureTrap;

extern FailureTrap failure_trap;

void take_failure_interrupts(void); /* at start, before the console is set up */
void restore_failure_interrupts(void);

void install_failure_trap(void (*handler)(void));
NORETURN void failure_handler(void);

#endif
