// Break checking, the fault signals and the end of the process. Every
// setting changed at start is put back on every way out.
#include "run_control.h"

#include <csignal>
#include <unistd.h>

#include "keyboard.h"
#include "platform/platform.h"
#include "terminal.h"

namespace platform {

namespace {

void (*fault_step)() = nullptr;

struct SavedSignal {
    int number;
    struct sigaction action;
};

SavedSignal saved_signals[] = {{SIGFPE, {}}, {SIGPIPE, {}}};
bool signals_taken = false;

void on_arithmetic_fault(int) {
    fault_step();
}

void take(SavedSignal& saved, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = handler == on_arithmetic_fault ? SA_NODEFER : 0;
    sigaction(saved.number, &action, &saved.action);
}

} // namespace

// On a terminal, break checking is its signal keys and the interrupt and quit signals.
uint8_t get_break_checking() {
    return 1;
}

void set_break_checking(uint8_t checking) {
    if (checking)
        posix_terminal::restore();
    else
        posix_terminal::enter_run_mode();
}

void take_fault_handlers(void (*on_fault)()) {
    fault_step = on_fault;
    take(saved_signals[0], on_arithmetic_fault);
    take(saved_signals[1], SIG_IGN); // a closed pipe is a device error, not the end of the process
    posix_terminal::take_signals();
    signals_taken = true;
}

void restore_fault_handlers() {
    if (!signals_taken) return;
    signals_taken = false;
    for (const SavedSignal& saved : saved_signals) sigaction(saved.number, &saved.action, nullptr);
    posix_terminal::restore_signals();
}

void terminate(uint8_t exit_code) {
    posix_keyboard::take_whole_key(); // no part of a key is left for the shell
    posix_terminal::restore();
    restore_fault_handlers();
    _exit(exit_code);
}

void terminate_dos1() {
    terminate(0);
}

} // namespace platform

namespace posix_run {

void device_failed() {
    if (platform::fault_step != nullptr) platform::fault_step();
}

} // namespace posix_run
