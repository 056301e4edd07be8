// Arithmetic on Single: each result is rounded to binary32 when it is
// stored, and a result that no Single can hold is a failure.
#pragma once

#include <cstdint>

#include "console/single.h"
#include "console/ways_out.h"

// The x87 keeps a result in a register with more precision than a Single
// until it is written to memory, and a compiler may never write it (clang
// does not, whatever its options). A volatile variable must be written and
// read back, at every optimisation, so the result is rounded to binary32
// there. The register has rounded it already, to 64 bits (or 53, as its
// precision control says); a sum or a quotient rounded first to 50 bits or
// more and then to a Single's 24 is the Single of rounding it once.
inline Single rounded_to_single(Single result) {
    volatile Single memory = result;
    return memory;
}

// The exponent's bits all set: an infinity or a NaN. Tested on the bits, so
// that a PC without a coprocessor spends no further arithmetic on it.
inline Single stored(Single result) {
    const Single value = rounded_to_single(result);
    if ((bits_of(value) & 0x7F800000u) == 0x7F800000u)
        raise_failure(); // overflow or an invalid operation
    return value;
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
