// Signal actions and the signal mask for every signal number, also those
// the C library keeps for itself (on Linux, 32 and 33: its sigaction and
// sigprocmask refuse them, but the kernel delivers them from outside).
#pragma once

#include <csignal>

namespace posix_signals {

// The numbers from 1 to the highest the system delivers.
int highest_signal();

// The action of number as the system holds it, whatever its kind.
struct SavedAction {
    bool kept_by_library = false;
    struct sigaction action {};
    alignas(16) unsigned char system_action[64] = {}; // when kept by the library
};

// Saves the action of number, then sets action; where the library refuses
// the number, the system is given the action that sigaction set on model.
// False where the number is ignored (as nohup leaves it) or refused.
bool take(int number, const struct sigaction& action, int model, SavedAction& saved);
void put_back(int number, const SavedAction& saved);

// The default action for number, the signal sent to this process, and
// number no longer blocked.
void set_default(int number);
void raise_signal(int number);
void unblock(int number);

} // namespace posix_signals
