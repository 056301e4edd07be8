// The time of day from the system's local clock, read anew on every call.
#include "console.h"
#include "platform/platform.h"

// Every service the run needs is here.
DosVersion pc_dos_version() {
    return DosVersion{5, 0};
}

ClockTime pc_get_time() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const WORD second = now.wSecond > 59 ? 59 : now.wSecond; // a leap second reads as :59
    return ClockTime{static_cast<uint8_t>(now.wHour), static_cast<uint8_t>(now.wMinute),
                     static_cast<uint8_t>(second), static_cast<uint8_t>(now.wMilliseconds / 10)};
}
