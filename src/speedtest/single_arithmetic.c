#include "speedtest/single_arithmetic.h"

#include "console/ways_out.h"
#include "platform/platform.h"

#define SIGN ((u32)0x80000000L)
#define MAGNITUDE ((u32)0x7FFFFFFFL)
#define EXPONENT_ALL_SET ((u32)0x7F800000L)
#define FRACTION_BITS 23
#define HIDDEN ((u32)0x00800000L)

/* The exponent's bits all set: an infinity or a NaN. Tested on the bits, so
   that a PC without a coprocessor spends no further arithmetic on it. */
static Single stored(Single result) {
    if ((result & EXPONENT_ALL_SET) == EXPONENT_ALL_SET)
        raise_failure(); /* overflow or an invalid operation */
    return result;
}

Single single_add(Single a, Single b) {
    return stored(pc_single_add(a, b));
}

Single single_divide(Single dividend, Single divisor) {
    if ((divisor & MAGNITUDE) == 0) raise_failure();
    return stored(pc_single_divide(dividend, divisor));
}

/* The value is significand * 2^-places with places from 1 to 24 when it
   can round to a whole number other than 0; from 2^23 on it is outside.
   Adding one less than half, and one more when the whole part is odd,
   carries into it exactly when the value rounds up, ties to even. A rounded
   magnitude of 32768 is in range only below zero (-32768.5 rounds to it). */
i16 single_to_whole(Single value) {
    const int exponent = (int)(value >> FRACTION_BITS) & 0xFF;
    const bool negative = (value & SIGN) != 0;
    u32 significand;
    u32 whole;
    int places;
    if (exponent == 0xFF) raise_failure(); /* an infinity or a NaN */
    if (exponent < 126) return 0;          /* below one half */
    places = 150 - exponent;
    if (places < 1) raise_failure();
    significand = (value & (HIDDEN - 1)) | HIDDEN;
    whole = (significand + (((u32)1 << (places - 1)) - 1) + (significand >> places & 1)) >> places;
    if (whole > (negative ? (u32)32768L : (u32)32767L)) raise_failure();
    if (negative) return (i16)(0 - (i32)whole);
    return (i16)whole;
}

Single single_of_count(u32 count) {
    int exponent = 150;
    if (count == 0) return 0;
    for (; count >= HIDDEN << 1; count >>= 1) ++exponent; /* 2^24 loses only zeros */
    while (count < HIDDEN) {
        count <<= 1;
        --exponent;
    }
    return (u32)exponent << FRACTION_BITS | (count & (HIDDEN - 1));
}

Single single_of_whole(i16 whole) {
    if (whole < 0) return SIGN | single_of_count((u32)(0 - (i32)whole));
    return single_of_count((u32)whole);
}

/* The magnitudes computed once: each mask of a long is a call in bcc. */
bool single_below(Single a, Single b) {
    const u32 a_magnitude = a & MAGNITUDE;
    const u32 b_magnitude = b & MAGNITUDE;
    const bool a_negative = a_magnitude != a;
    const bool b_negative = b_magnitude != b;
    if (a_magnitude == 0 && b_magnitude == 0) return false;
    if (a_negative != b_negative) return a_negative;
    return a_negative ? b_magnitude < a_magnitude : a_magnitude < b_magnitude;
}
