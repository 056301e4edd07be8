// CEILING.COM: SPEEDTST.COM with a scripted time of day, so that its counts
// are 2^24 + 5, 7, 2 and 0 whatever the PC's speed; the 16-bit build's own
// arithmetic must stop the first at 2^24.
#include <cstdint>

#include "platform/platform.h"

namespace {

constexpr uint32_t COUNTS[] = {(uint32_t{1} << 24) + 5, 7, 2, 0};

// How many reads each second of the script lasts. A sample's second begins
// with the read that ends the wait and the read that marks it, then holds
// the count's reads; the read that ends the count begins a second of two
// reads, the second of them marking the next wait.
constexpr uint32_t reads_in_second(uint32_t second) {
    if (second == 0) return 1; // the first wait's mark
    const uint32_t sample = (second - 1) / 2;
    if (sample >= sizeof COUNTS / sizeof COUNTS[0]) return 1;
    return second % 2 == 1 ? COUNTS[sample] + 2 : 2;
}

uint32_t second_now;
uint32_t reads_left = reads_in_second(0);
ClockTime time_now = {10, 0, 0, 0};

} // namespace

// From 10:00:00.00, one second on at each change; worked out only then, so
// that the count's reads cost little.
ClockTime pc_get_time() {
    if (reads_left == 0) {
        reads_left = reads_in_second(++second_now);
        const uint32_t seconds = 10 * 3600 + second_now;
        time_now =
            ClockTime{static_cast<uint8_t>(seconds / 3600), static_cast<uint8_t>(seconds / 60 % 60),
                      static_cast<uint8_t>(seconds % 60), 0};
    }
    --reads_left;
    return time_now;
}
