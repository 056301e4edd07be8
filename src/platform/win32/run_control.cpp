// The arithmetic faults and the end of the process. Every setting changed
// at start is put back on every way out.
#include "console.h"
#include "platform/platform.h"

namespace {

void (*fault_step)() = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER previous_filter = nullptr;
bool filter_taken = false;

bool is_arithmetic_fault(DWORD code) {
    switch (code) {
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_INVALID_OPERATION:
        return true;
    default:
        return false;
    }
}

// Other exceptions go on to the filter that was there before.
LONG WINAPI on_exception(EXCEPTION_POINTERS* exception) {
    if (is_arithmetic_fault(exception->ExceptionRecord->ExceptionCode)) fault_step();
    return previous_filter ? previous_filter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

} // namespace

void pc_take_fault_handlers(void (*on_fault)()) {
    fault_step = on_fault;
    previous_filter = SetUnhandledExceptionFilter(on_exception);
    filter_taken = true;
}

void pc_restore_fault_handlers() {
    if (!filter_taken) return;
    filter_taken = false;
    SetUnhandledExceptionFilter(previous_filter);
}

void pc_terminate(uint8_t exit_code) {
    win32_console::restore();
    pc_restore_fault_handlers();
    ExitProcess(exit_code);
}

void pc_terminate_dos1() {
    pc_terminate(0);
}
