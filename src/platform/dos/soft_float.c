#include "platform/dos/soft_float.h"

/* The tests of a value's class are made on its two words, which bcc keeps
   in registers where a long takes a call. */
#define HIGH(x) ((u16)((x) >> 16))
#define LOW(x) ((u16)(x))
#define MAGNITUDE_HIGH(x) (HIGH(x) & 0x7FFF)
#define INFINITE ((u32)0x7F800000UL)
#define QUIET ((u32)0x00400000UL)
#define DEFAULT_NAN ((u32)0xFFC00000UL)
#define HIDDEN ((u32)0x00800000UL)
#define EXPONENT_BIAS 127
#define LARGEST_EXPONENT 254

/* Significands carry three bits below their last place (guard, round and
   sticky), so a normalised one has its top bit here. */
#define TOP (HIDDEN << 3)

static int exponent_of(u32 x) {
    return HIGH(x) >> 7 & 0xFF;
}

static bool is_zero(u32 x) {
    return MAGNITUDE_HIGH(x) == 0 && LOW(x) == 0;
}

bool soft_float_is_nan(u32 x) {
    return MAGNITUDE_HIGH(x) > 0x7F80 || (MAGNITUDE_HIGH(x) == 0x7F80 && LOW(x) != 0);
}

/* m shifted right by places, with every bit shifted out kept in the sticky bit. */
static u32 shift_right_sticky(u32 m, int places) {
    u32 kept;
    if (places >= 27) return (u32)(m != 0);
    kept = m >> places;
    if (kept << places != m) kept |= 1;
    return kept;
}

/* exponent: the biased exponent of TOP; m at or above TOP unless exponent is
   1 and the value subnormal. */
static u32 round_and_pack(u32 sign, int exponent, u32 m) {
    int below = (int)m & 7;
    m >>= 3;
    if (below > 4 || (below == 4 && ((int)m & 1) != 0)) {
        ++m;
        if (m == HIDDEN << 1) { /* rounding carried into a new place */
            m = HIDDEN;
            ++exponent;
        }
    }
    if (exponent > LARGEST_EXPONENT) return sign | INFINITE;
    if (m < HIDDEN) return sign | m; /* subnormal */
    return sign | (u32)exponent << 23 | (m & SOFT_FLOAT_FRACTION);
}

/* The significand with its hidden bit, and the exponent that subnormals share. */
static u32 significand_of(u32 x, int* exponent) {
    *exponent = exponent_of(x);
    if (*exponent != 0) return (x & SOFT_FLOAT_FRACTION) | HIDDEN;
    *exponent = 1;
    return x & SOFT_FLOAT_FRACTION;
}

u32 soft_float_add(u32 a, u32 b) {
    int exponent;
    int exponent_b;
    u32 m;
    u32 mb;
    if (MAGNITUDE_HIGH(a) < MAGNITUDE_HIGH(b) ||
        (MAGNITUDE_HIGH(a) == MAGNITUDE_HIGH(b) && LOW(a) < LOW(b))) {
        /* a the larger, so only its class matters */
        m = b;
        b = a;
        a = m;
    }
    if (exponent_of(a) == 0xFF) {
        if (soft_float_is_nan(a)) return a | QUIET;
        return HIGH(a ^ b) == 0x8000 && LOW(a ^ b) == 0 ? DEFAULT_NAN : a; /* opposite infinities */
    }
    if (is_zero(b)) return is_zero(a) ? (a & b) : a; /* -0 only from -0 + -0 */
    m = significand_of(a, &exponent) << 3;
    mb = significand_of(b, &exponent_b) << 3;
    mb = shift_right_sticky(mb, exponent - exponent_b);
    if ((HIGH(a ^ b) & 0x8000) == 0) {
        m += mb;
        if (m >= TOP << 1) {
            m = shift_right_sticky(m, 1);
            ++exponent;
        }
    } else {
        m -= mb;
        if (m == 0) return 0; /* an exact cancellation is +0 */
        while (m < TOP && exponent > 1) {
            m += m;
            --exponent;
        }
    }
    return round_and_pack(a & SOFT_FLOAT_SIGN, exponent, m);
}

u32 soft_float_divide(u32 a, u32 b) {
    u32 sign = (a ^ b) & SOFT_FLOAT_SIGN;
    int exponent_a = exponent_of(a);
    int exponent_b = exponent_of(b);
    int exponent;
    int place;
    u32 dividend;
    u32 divisor;
    u32 quotient;
    if (soft_float_is_nan(a)) return a | QUIET;
    if (soft_float_is_nan(b)) return b | QUIET;
    if (exponent_a == 0xFF) return exponent_b == 0xFF ? DEFAULT_NAN : sign | INFINITE;
    if (exponent_b == 0xFF) return sign;
    if (is_zero(b)) return is_zero(a) ? DEFAULT_NAN : sign | INFINITE;
    if (is_zero(a)) return sign;
    dividend = significand_of(a, &exponent_a);
    divisor = significand_of(b, &exponent_b);
    for (; dividend < HIDDEN; --exponent_a) dividend += dividend;
    for (; divisor < HIDDEN; --exponent_b) divisor += divisor;
    exponent = exponent_a - exponent_b + EXPONENT_BIAS;
    if (dividend < divisor) { /* so that the quotient lies in [1, 2) */
        dividend += dividend;
        --exponent;
    }
    quotient = 0; /* 27 places, by long division */
    for (place = 0; place < 27; ++place) {
        quotient += quotient;
        if (dividend >= divisor) {
            dividend -= divisor;
            ++quotient;
        }
        dividend += dividend;
    }
    if (dividend != 0) quotient |= 1;
    if (exponent < 1) {
        quotient = shift_right_sticky(quotient, 1 - exponent);
        exponent = 1;
    }
    return round_and_pack(sign, exponent, quotient);
}
