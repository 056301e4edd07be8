// Single: every number of the program is an IEEE 754 binary32 value.
#pragma once

#include <cstdint>
#include <limits>

using Single = float;

static_assert(std::numeric_limits<Single>::is_iec559 && sizeof(Single) == 4,
              "Single must be IEEE 754 binary32");

// The bit pattern of a Single, and the Single of a bit pattern.
inline uint32_t bits_of(Single value) {
    uint32_t bits;
    __builtin_memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline Single single_of(uint32_t bits) {
    Single value;
    __builtin_memcpy(&value, &bits, sizeof value);
    return value;
}
