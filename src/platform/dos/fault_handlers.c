/* Interrupts 00h (divide error) and 04h (overflow) enter the failure trap;
   interrupt 24h (critical error) answers DOS without asking anyone; 1Bh and
   23h keep Ctrl+Break and Ctrl+C from stopping the run. */
#include "platform/dos/break_keys.h"
#include "platform/dos/critical_error.h"
#include "platform/dos/interrupt_entries.h"
#include "platform/dos/interrupt_vectors.h"
#include "platform/platform.h"

#define DIVIDE_ERROR 0x00
#define OVERFLOW 0x04
#define CRITICAL_ERROR 0x24
#define ANSWER_IGNORE 0
#define ANSWER_FAIL 3

u8 critical_error_seen;
u8 critical_error_answer; /* 3 (fail) from DOS 3.10 on, 0 (ignore) before */

static void (*fault_handler)(void);
static FarAddress saved_divide_error;
static FarAddress saved_overflow;
static FarAddress saved_critical_error;

static bool fail_answer_known(void) {
    DosVersion version = pc_dos_version();
    return version.major > 3 || (version.major == 3 && version.minor >= 10);
}

void dos_fault(void) {
    fault_handler();
    pc_terminate(0); /* the handler never returns; should it, the run still ends */
}

void pc_take_fault_handlers(void (*on_fault)(void)) {
    FarAddress handler;
    fault_handler = on_fault;
    critical_error_answer = fail_answer_known() ? ANSWER_FAIL : ANSWER_IGNORE;
    get_vector(DIVIDE_ERROR, &saved_divide_error);
    get_vector(OVERFLOW, &saved_overflow);
    get_vector(CRITICAL_ERROR, &saved_critical_error);
    own_address(dos_fault_entry, &handler);
    set_vector(DIVIDE_ERROR, &handler);
    set_vector(OVERFLOW, &handler);
    own_address(dos_critical_error_entry, &handler);
    set_vector(CRITICAL_ERROR, &handler);
    take_break_keys();
}

void pc_restore_fault_handlers(void) {
    set_vector(DIVIDE_ERROR, &saved_divide_error);
    set_vector(OVERFLOW, &saved_overflow);
    set_vector(CRITICAL_ERROR, &saved_critical_error);
    give_back_break_keys();
}
