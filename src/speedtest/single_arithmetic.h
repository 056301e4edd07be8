// Arithmetic on Single: each result is rounded to binary32 when it is
// stored, and a result that no Single can hold is a failure.
#pragma once

#include <cstdint>

#include "console/single.h"
#include "console/ways_out.h"

// The exponent's bits all set: an infinity or a NaN. Tested on the bits, so
// that a PC without a coprocessor spends no further arithmetic on it.
inline Single stored(Single result) {
    if ((bits_of(result) & 0x7F800000u) == 0x7F800000u)
        raise_failure(); // overflow or an invalid operation
    return result;
}

inline Single single_add(Single a, Single b) {
    return stored(a + b);
}

inline Single single_divide(Single dividend, Single divisor) {
    if (divisor == 0) raise_failure();
    return stored(dividend / divisor);
}

// Rounds to the nearest whole number, ties to even; outside -32768..32767 is a failure.
inline int16_t single_to_whole(Single value) {
    if (!(value >= -32768.5f && value < 32767.5f)) raise_failure();
    int32_t whole = static_cast<int32_t>(value); // towards zero
    const Single rest = value - static_cast<Single>(whole);
    if (rest > 0.5f || (rest == 0.5f && (whole & 1))) ++whole;
    if (rest < -0.5f || (rest == -0.5f && (whole & 1))) --whole;
    return static_cast<int16_t>(whole);
}
