#include "signal_actions.h"

#include <sys/types.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/syscall.h>
#endif

namespace posix_signals {

namespace {

#if defined(__linux__) && defined(SYS_rt_sigaction) && defined(SYS_rt_sigprocmask)
constexpr bool SYSTEM_CALLS = true;
constexpr long SYSTEM_MASK_BYTES = 8; // the kernel's mask: 64 signals
using Bits = unsigned long;

// The kernel's own record of an action, whose layout differs between CPUs:
// it is only ever copied whole, never read field by field.
bool system_action(int number, const void* action, void* old) {
    return syscall(SYS_rt_sigaction, number, action, old, SYSTEM_MASK_BYTES) == 0;
}

void system_unblock(int number) {
    Bits mask[SYSTEM_MASK_BYTES / sizeof(Bits)] = {};
    const int bit = number - 1;
    const int per_word = 8 * int(sizeof(Bits));
    mask[bit / per_word] = Bits(1) << (bit % per_word);
    syscall(SYS_rt_sigprocmask, SIG_UNBLOCK, mask, nullptr, SYSTEM_MASK_BYTES);
}
#else
constexpr bool SYSTEM_CALLS = false;
bool system_action(int, const void*, void*) {
    return false;
}
void system_unblock(int) {}
#endif

bool kept_by_library(int number) {
    struct sigaction probe {};
    return sigaction(number, nullptr, &probe) != 0 && SYSTEM_CALLS;
}

} // namespace

int highest_signal() {
#ifdef SIGRTMAX
    return SIGRTMAX;
#else
    return NSIG - 1;
#endif
}

bool take(int number, const struct sigaction& action, int model, SavedAction& saved) {
    saved.kept_by_library = false;
    if (sigaction(number, nullptr, &saved.action) == 0) {
        if (saved.action.sa_handler == SIG_IGN) return false;
        return sigaction(number, &action, nullptr) == 0;
    }
    // The library's own action, if it set one, never ignores: the run's goes in.
    alignas(16) unsigned char handler[sizeof saved.system_action] = {};
    if (!system_action(model, nullptr, handler) ||
        !system_action(number, nullptr, saved.system_action))
        return false;
    if (!system_action(number, handler, nullptr)) return false;
    saved.kept_by_library = true;
    return true;
}

void put_back(int number, const SavedAction& saved) {
    if (saved.kept_by_library)
        system_action(number, saved.system_action, nullptr);
    else
        sigaction(number, &saved.action, nullptr);
}

void set_default(int number) {
    if (kept_by_library(number)) {
        alignas(16) const unsigned char default_action[sizeof SavedAction::system_action] = {};
        system_action(number, default_action, nullptr); // all zero: SIG_DFL, no flags, no mask
        return;
    }
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
}

// The library's raise refuses its own numbers; kill does not.
void raise_signal(int number) {
    if (kept_by_library(number))
        kill(getpid(), number);
    else
        raise(number);
}

void unblock(int number) {
    if (kept_by_library(number)) return system_unblock(number);
    sigset_t just;
    sigemptyset(&just);
    sigaddset(&just, number);
    sigprocmask(SIG_UNBLOCK, &just, nullptr);
}

} // namespace posix_signals
