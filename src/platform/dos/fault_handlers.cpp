// Interrupts 00h (divide error) and 04h (overflow) enter the failure trap;
// interrupt 24h (critical error) answers DOS without asking anyone; 1Bh and
// 23h keep Ctrl+Break and Ctrl+C from stopping the run.
#include <cstdint>

#include "platform/dos/break_keys.h"
#include "platform/dos/critical_error.h"
#include "platform/dos/interrupt_vectors.h"
#include "platform/platform.h"

extern "C" {
volatile uint8_t critical_error_seen;
uint8_t critical_error_answer; // 3 (fail) from DOS 3.10 on, 0 (ignore) before
void dos_fault_entry();
void dos_critical_error_entry();
[[noreturn]] void dos_fault();
}

// A fault can strike inside DOS or the BIOS, on their stack and with their
// segments: the entry takes the program's own back before it goes on. The
// abandoned step never resumes, so its stack is dropped.
asm(".text\n"
    "dos_fault_entry:\n\t"
    "movw %cs, %ax\n\t"
    "movw %ax, %ds\n\t"
    "movw %ax, %es\n\t"
    "movw %ax, %ss\n\t" // no interrupt comes between this and the next move
    "movl $__stack_top, %esp\n\t"
    "cld\n\t"
    "sti\n\t"
    "calll dos_fault\n"

    // DOS's critical-error call. AH bit 3 tells whether DOS allows "fail";
    // where it does not, the answer is "ignore" (which DOS turns into "fail"
    // where that is not allowed either). Either way the call returns, and
    // critical_error_seen makes it report the device error.
    "dos_critical_error_entry:\n\t"
    "movb $1, %cs:critical_error_seen\n\t"
    "movb %cs:critical_error_answer, %al\n\t"
    "testb $0x08, %ah\n\t"
    "jnz 1f\n\t"
    "movb $0, %al\n"
    "1:\n\t"
    "iretw\n");

namespace {

constexpr uint8_t DIVIDE_ERROR = 0x00;
constexpr uint8_t OVERFLOW = 0x04;
constexpr uint8_t CRITICAL_ERROR = 0x24;
constexpr uint8_t ANSWER_IGNORE = 0;
constexpr uint8_t ANSWER_FAIL = 3;

void (*fault_handler)();
dos::FarAddress saved_divide_error;
dos::FarAddress saved_overflow;
dos::FarAddress saved_critical_error;

bool fail_answer_known(DosVersion version) {
    return version.major > 3 || (version.major == 3 && version.minor >= 10);
}

} // namespace

extern "C" void dos_fault() {
    fault_handler();
    pc_terminate(0); // the handler never returns; should it, the run still ends
}

void pc_take_fault_handlers(void (*on_fault)()) {
    fault_handler = on_fault;
    critical_error_answer = fail_answer_known(pc_dos_version()) ? ANSWER_FAIL : ANSWER_IGNORE;
    saved_divide_error = dos::get_vector(DIVIDE_ERROR);
    saved_overflow = dos::get_vector(OVERFLOW);
    saved_critical_error = dos::get_vector(CRITICAL_ERROR);
    dos::set_vector(DIVIDE_ERROR, dos::own_address(dos_fault_entry));
    dos::set_vector(OVERFLOW, dos::own_address(dos_fault_entry));
    dos::set_vector(CRITICAL_ERROR, dos::own_address(dos_critical_error_entry));
    dos::take_break_keys();
}

void pc_restore_fault_handlers() {
    dos::set_vector(DIVIDE_ERROR, saved_divide_error);
    dos::set_vector(OVERFLOW, saved_overflow);
    dos::set_vector(CRITICAL_ERROR, saved_critical_error);
    dos::give_back_break_keys();
}
