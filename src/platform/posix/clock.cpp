// The time of day from the system's local clock, read anew on every call.
#include <ctime>

#include "platform/platform.h"

// Every service the run needs is here.
DosVersion pc_dos_version() {
    return DosVersion{5, 0};
}

ClockTime pc_get_time() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    const int second = local.tm_sec > 59 ? 59 : local.tm_sec; // a leap second reads as :59
    return ClockTime{static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
                     static_cast<uint8_t>(second), static_cast<uint8_t>(now.tv_nsec / 10'000'000)};
}
