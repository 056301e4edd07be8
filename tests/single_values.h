// The tests write a Single as the float it holds: single_of gives its bits,
// float_of the float of a Single's bits.
#pragma once

#include <cstring>

#include "platform/pc_types.h"

inline Single single_of(float value) {
    Single bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline float float_of(Single bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
