// Signals held back for as long as the object lives; the mask found before
// is put back after.
#pragma once

#include <csignal>

class SignalsHeldBack {
  public:
    explicit SignalsHeldBack(const sigset_t& signals) {
        sigprocmask(SIG_BLOCK, &signals, &before_);
    }
    explicit SignalsHeldBack(int number) : SignalsHeldBack(set_of(number)) {}
    ~SignalsHeldBack() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeldBack(const SignalsHeldBack&) = delete;
    SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

  private:
    static sigset_t set_of(int number) {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, number);
        return set;
    }

    sigset_t before_;
};
