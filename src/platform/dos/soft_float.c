#include "platform/dos/soft_float.h"

#define MAGNITUDE ((u32)0x7FFFFFFFUL)
#define INFINITE ((u32)0x7F800000UL)
#define QUIET ((u32)0x00400000UL)
#define DEFAULT_NAN ((u32)0xFFC00000UL)
#define HIDDEN ((u32)0x00800000UL)
#define EXPONENT_BIAS 127
#define LARGEST_EXPONENT 254

/* Significands carry three bits below their last place (guard, round and
   sticky), so a normalised one has its top bit here. */
#define TOP (HIDDEN << 3)

bool soft_float_is_nan(u32 x) {
    return (x & MAGNITUDE) > INFINITE;
}

/* m shifted right by places, with every bit shifted out kept in the sticky bit. */
static u32 shift_right_sticky(u32 m, int places) {
    if (places >= 27) return (u32)(m != 0);
    return (m >> places) | (u32)((m & (((u32)1 << places) - 1)) != 0);
}

/* exponent: the biased exponent of TOP; m at or above TOP unless exponent is
   1 and the value subnormal. */
static u32 round_and_pack(u32 sign, int exponent, u32 m) {
    u32 below = m & 7;
    m >>= 3;
    if (below > 4 || (below == 4 && (m & 1) != 0)) ++m;
    if (m == HIDDEN << 1) { /* rounding carried into a new place */
        m = HIDDEN;
        ++exponent;
    }
    if (exponent > LARGEST_EXPONENT) return sign | INFINITE;
    if (m < HIDDEN) return sign | m; /* subnormal */
    return sign | (u32)exponent << 23 | (m & SOFT_FLOAT_FRACTION);
}

/* The significand with its hidden bit and the exponent subnormals share. */
static u32 significand_of(u32 x, int* exponent) {
    *exponent = (int)(x >> 23 & 0xFF);
    if (*exponent != 0) return (x & SOFT_FLOAT_FRACTION) | HIDDEN;
    *exponent = 1;
    return x & SOFT_FLOAT_FRACTION;
}

u32 soft_float_add_rounded(u32 a, u32 b) {
    bool opposite;
    int exponent;
    int exponent_b;
    u32 m;
    u32 mb;
    if (soft_float_is_nan(a)) return a | QUIET;
    if (soft_float_is_nan(b)) return b | QUIET;
    if ((a & MAGNITUDE) < (b & MAGNITUDE)) {
        u32 larger = b;
        b = a;
        a = larger;
    }
    opposite = ((a ^ b) & SOFT_FLOAT_SIGN) != 0;
    if ((a & MAGNITUDE) == INFINITE)
        return opposite && (b & MAGNITUDE) == INFINITE ? DEFAULT_NAN : a;
    if ((b & MAGNITUDE) == 0) return (a & MAGNITUDE) == 0 ? (a & b) : a; /* -0 only from -0 + -0 */
    m = significand_of(a, &exponent) << 3;
    mb = significand_of(b, &exponent_b) << 3;
    mb = shift_right_sticky(mb, exponent - exponent_b);
    if (!opposite) {
        m += mb;
        if (m >= TOP << 1) {
            m = shift_right_sticky(m, 1);
            ++exponent;
        }
    } else {
        m -= mb;
        if (m == 0) return 0; /* an exact cancellation is +0 */
        while (m < TOP && exponent > 1) {
            m <<= 1;
            --exponent;
        }
    }
    return round_and_pack(a & SOFT_FLOAT_SIGN, exponent, m);
}

/* Both normal with the same sign, every place of b on a place of a, and no
   carry into a new place: the sum is exact, and adding b's significand to
   a's bits makes it. A count's addition of 1 is such a sum. With b's
   exponent at most 231, a lies within 23 places of it only when a is finite
   and has b's sign. */
static bool add_exactly(u32 a, u32 b, u32* sum) {
    u32 places = (a >> 23) - (b >> 23);
    if (places > 23 || (b & INFINITE) - HIDDEN >= (u32)231 << 23 ||
        (b & (((u32)1 << (int)places) - 1)) != 0)
        return false;
    *sum = a + (((b & SOFT_FLOAT_FRACTION) | HIDDEN) >> (int)places);
    return ((*sum ^ a) >> 23) == 0;
}

u32 soft_float_add(u32 a, u32 b) {
    u32 sum;
    return add_exactly(a, b, &sum) ? sum : soft_float_add_rounded(a, b);
}

u32 soft_float_subtract(u32 a, u32 b) {
    return soft_float_add(a, soft_float_is_nan(b) ? b : b ^ SOFT_FLOAT_SIGN);
}

u32 soft_float_divide(u32 a, u32 b) {
    u32 sign;
    u32 magnitude_a;
    u32 magnitude_b;
    int exponent_a;
    int exponent_b;
    int exponent;
    int place;
    u32 dividend;
    u32 divisor;
    u32 quotient;
    if (soft_float_is_nan(a)) return a | QUIET;
    if (soft_float_is_nan(b)) return b | QUIET;
    sign = (a ^ b) & SOFT_FLOAT_SIGN;
    magnitude_a = a & MAGNITUDE;
    magnitude_b = b & MAGNITUDE;
    if (magnitude_a == INFINITE) return magnitude_b == INFINITE ? DEFAULT_NAN : sign | INFINITE;
    if (magnitude_b == INFINITE) return sign;
    if (magnitude_b == 0) return magnitude_a == 0 ? DEFAULT_NAN : sign | INFINITE;
    if (magnitude_a == 0) return sign;
    dividend = significand_of(a, &exponent_a);
    divisor = significand_of(b, &exponent_b);
    for (; dividend < HIDDEN; --exponent_a) dividend <<= 1;
    for (; divisor < HIDDEN; --exponent_b) divisor <<= 1;
    exponent = exponent_a - exponent_b + EXPONENT_BIAS;
    if (dividend < divisor) { /* so that the quotient lies in [1, 2) */
        dividend <<= 1;
        --exponent;
    }
    quotient = 0; /* 27 places, by long division */
    for (place = 0; place < 27; ++place) {
        quotient <<= 1;
        if (dividend >= divisor) {
            dividend -= divisor;
            quotient |= 1;
        }
        dividend <<= 1;
    }
    quotient |= (u32)(dividend != 0);
    if (exponent < 1) {
        quotient = shift_right_sticky(quotient, 1 - exponent);
        exponent = 1;
    }
    return round_and_pack(sign, exponent, quotient);
}

/* Sign and magnitude as one ordered whole number, offset so that it is
   unsigned: both zeros are 2^31. */
static u32 order_key(u32 x) {
    return (x & SOFT_FLOAT_SIGN) != 0 ? SOFT_FLOAT_SIGN - (x & MAGNITUDE) : SOFT_FLOAT_SIGN + x;
}

int soft_float_compare(u32 a, u32 b) {
    u32 key_a;
    u32 key_b;
    if (soft_float_is_nan(a) || soft_float_is_nan(b)) return 2;
    key_a = order_key(a);
    key_b = order_key(b);
    return (key_a > key_b) - (key_a < key_b);
}

i32 soft_float_to_int32(u32 a) {
    int exponent = (int)(a >> 23 & 0xFF);
    int places;
    u32 m;
    u32 whole;
    if (exponent < EXPONENT_BIAS) return 0;
    if (exponent >= EXPONENT_BIAS + 31) return (i32)SOFT_FLOAT_SIGN;
    m = (a & SOFT_FLOAT_FRACTION) | HIDDEN;
    places = exponent - EXPONENT_BIAS - 23;
    whole = places >= 0 ? m << places : m >> -places;
    return (i32)((a & SOFT_FLOAT_SIGN) != 0 ? 0 - whole : whole);
}

u32 soft_float_from_int32(i32 value) {
    u32 sign;
    u32 m;
    int exponent = EXPONENT_BIAS + 26; /* of TOP while m is a whole number */
    if (value == 0) return 0;
    sign = value < 0 ? SOFT_FLOAT_SIGN : 0;
    m = value < 0 ? 0 - (u32)value : (u32)value;
    for (; m >= TOP << 1; ++exponent) m = shift_right_sticky(m, 1);
    for (; m < TOP; --exponent) m <<= 1;
    return round_and_pack(sign, exponent, m);
}
