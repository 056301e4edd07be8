// Break checking, the fault signals and the end of the process. Every
// setting changed at start is put back on every way out.
#include "run_control.h"

#include <csignal>
#include <unistd.h>

#include "keyboard.h"
#include "platform/platform.h"
#include "screen.h"
#include "terminal.h"

namespace platform {

namespace {

void (*fault_step)() = nullptr;
volatile sig_atomic_t failing = 0;

struct SavedSignal {
    int number;
    struct sigaction action;
};

SavedSignal saved_signals[] = {{SIGFPE, {}}, {SIGPIPE, {}}};
bool signals_taken = false;

// The failure line is written whole, once: no signal cuts into it. A fault
// while it is written ends the run at once (SIGFPE is never held back, so
// that a real one is not left to the system).
void hold_signals() {
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, SIGFPE);
    sigprocmask(SIG_BLOCK, &all, nullptr);
}

void fail() {
    hold_signals();
    failing = 1;
    fault_step();
}

bool was_sent(const siginfo_t* info) {
    return info->si_code == SI_USER || info->si_code == SI_QUEUE
#ifdef SI_TKILL
           || info->si_code == SI_TKILL
#endif
        ;
}

// A SIGFPE sent from outside ends the process as the other ending signals
// do, but is let go once the run is failing; a real one is an arithmetic
// failure of the run.
void on_arithmetic_fault(int number, siginfo_t* info, void*) {
    if (!was_sent(info)) fail();
    if (!failing) posix_terminal::end_by_signal(number);
}

void take(SavedSignal& saved, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(saved.number, &action, &saved.action);
}

void take_arithmetic_fault(SavedSignal& saved) {
    struct sigaction action {};
    action.sa_sigaction = on_arithmetic_fault;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigaction(saved.number, &action, &saved.action);
}

} // namespace

} // namespace platform

using namespace platform;

// On a terminal, break checking is its signal keys and the interrupt and quit
// signals. They come back in terminate, once the last key is read whole.
uint8_t pc_get_break_checking() {
    return 1;
}

void pc_set_break_checking(uint8_t checking) {
    if (!checking) posix_terminal::enter_run_mode();
}

void pc_take_fault_handlers(void (*on_fault)()) {
    fault_step = on_fault;
    take_arithmetic_fault(saved_signals[0]);
    take(saved_signals[1], SIG_IGN); // a closed pipe is a device error, not the end of the process
    posix_terminal::take_signals();
    signals_taken = true;
}

// The signal actions also put the terminal back when a signal ends the run,
// so they go back in terminate, after the terminal.
void pc_restore_fault_handlers() {}

void pc_terminate(uint8_t exit_code) {
    posix_screen::update();
    posix_keyboard::take_whole_key(); // no part of a key is left for the shell
    posix_terminal::restore();
    if (signals_taken) {
        for (const SavedSignal& saved : saved_signals)
            sigaction(saved.number, &saved.action, nullptr);
        posix_terminal::restore_signals();
    }
    _exit(exit_code);
}

void pc_terminate_dos1() {
    pc_terminate(0);
}

namespace posix_run {

void device_failed() {
    if (platform::fault_step != nullptr) platform::fail();
}

void hold_signals_for_failure() {
    if (platform::fault_step != nullptr) platform::hold_signals();
}

} // namespace posix_run
