// The failure trap: a failure anywhere after the trap is armed writes
// "ERROR", sounds the bell and ends the run.
#pragma once

struct FailureTrap {
    void (*handler)(); // none until armed
    bool handling;     // set when a failure is taken; never cleared
};

extern FailureTrap failure_trap;

void take_failure_interrupts(); // at start, before the console is set up
void restore_failure_interrupts();

void install_failure_trap(void (*handler)());
[[noreturn]] void failure_handler();
