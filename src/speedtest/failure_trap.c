#include "speedtest/failure_trap.h"

#include "console/console.h"
#include "console/ways_out.h"
#include "platform/platform.h"

FailureTrap failure_trap;

static void on_fault(void) {
    raise_failure();
}

void take_failure_interrupts(void) {
    pc_take_fault_handlers(on_fault);
}

void restore_failure_interrupts(void) {
    pc_restore_fault_handlers();
}

void install_failure_trap(void (*handler)(void)) {
    failure_trap.handler = handler;
}

/* The failing steps are abandoned: nothing returns to them. A failure met
   while handling one ends the run at once. */
void raise_failure(void) {
    if (failure_trap.handling || failure_trap.handler == 0) end_program();
    failure_trap.handling = true;
    failure_trap.handler();
    end_program();
}

void failure_handler(void) {
    print_text_line(TEXT_OF("ERROR"));
    ring_bell();
    end_program();
}
