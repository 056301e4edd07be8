// The program's answer to DOS's critical-error call (interrupt 24h): it
// never asks and never retries; it notes the error, so that the DOS call
// that met it reports a device error, and lets that call return.
#pragma once

#include <cstdint>

extern "C" volatile uint8_t critical_error_seen; // set by the interrupt 24h handler

namespace dos {

inline void forget_critical_error() {
    critical_error_seen = 0;
}
inline bool critical_error_met() {
    return critical_error_seen != 0;
}

} // namespace dos
