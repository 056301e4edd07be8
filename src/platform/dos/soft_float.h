// binary32 arithmetic without a coprocessor, on bit patterns: each result
// rounded to nearest, ties to even, exactly as the x87 gives it once the
// result is stored. An invalid operation gives the x86's default NaN; a NaN
// operand comes back quieted.
#pragma once

#include <cstdint>

namespace soft_float {

constexpr uint32_t SIGN = 0x80000000u;
constexpr uint32_t MAGNITUDE = 0x7FFFFFFFu;
constexpr uint32_t INFINITE = 0x7F800000u;
constexpr uint32_t QUIET = 0x00400000u;
constexpr uint32_t DEFAULT_NAN = 0xFFC00000u;
constexpr uint32_t HIDDEN = 0x00800000u;
constexpr uint32_t FRACTION = 0x007FFFFFu;
constexpr int EXPONENT_BIAS = 127;
constexpr int LARGEST_EXPONENT = 254;

// Significands carry three bits below their last place (guard, round and
// sticky), so a normalised one has its top bit here.
constexpr uint32_t TOP = HIDDEN << 3;

inline bool is_nan(uint32_t x) {
    return (x & MAGNITUDE) > INFINITE;
}

// m shifted right by places, with every bit shifted out kept in the sticky bit.
inline uint32_t shift_right_sticky(uint32_t m, int places) {
    if (places >= 27) return m != 0;
    return (m >> places) | ((m & ((uint32_t{1} << places) - 1)) != 0);
}

// exponent: the biased exponent of TOP; m at or above TOP unless exponent is 1
// and the value subnormal.
inline uint32_t round_and_pack(uint32_t sign, int exponent, uint32_t m) {
    const uint32_t below = m & 7;
    m >>= 3;
    if (below > 4 || (below == 4 && (m & 1) != 0)) ++m;
    if (m == HIDDEN << 1) { // rounding carried into a new place
        m = HIDDEN;
        ++exponent;
    }
    if (exponent > LARGEST_EXPONENT) return sign | INFINITE;
    if (m < HIDDEN) return sign | m; // subnormal
    return sign | static_cast<uint32_t>(exponent) << 23 | (m & FRACTION);
}

// The significand with its hidden bit and the exponent subnormals share.
inline uint32_t significand_of(uint32_t x, int& exponent) {
    exponent = static_cast<int>(x >> 23 & 0xFF);
    if (exponent != 0) return (x & FRACTION) | HIDDEN;
    exponent = 1;
    return x & FRACTION;
}

// Any two operands.
inline uint32_t add_rounded(uint32_t a, uint32_t b) {
    if (is_nan(a)) return a | QUIET;
    if (is_nan(b)) return b | QUIET;
    if ((a & MAGNITUDE) < (b & MAGNITUDE)) {
        const uint32_t larger = b;
        b = a;
        a = larger;
    }
    const bool opposite = ((a ^ b) & SIGN) != 0;
    if ((a & MAGNITUDE) == INFINITE)
        return opposite && (b & MAGNITUDE) == INFINITE ? DEFAULT_NAN : a;
    if ((b & MAGNITUDE) == 0) return (a & MAGNITUDE) == 0 ? (a & b) : a; // -0 only from -0 + -0
    int exponent;
    int exponent_b;
    uint32_t m = significand_of(a, exponent) << 3;
    uint32_t mb = significand_of(b, exponent_b) << 3;
    mb = shift_right_sticky(mb, exponent - exponent_b);
    if (!opposite) {
        m += mb;
        if (m >= TOP << 1) {
            m = shift_right_sticky(m, 1);
            ++exponent;
        }
    } else {
        m -= mb;
        if (m == 0) return 0; // an exact cancellation is +0
        while (m < TOP && exponent > 1) {
            m <<= 1;
            --exponent;
        }
    }
    return round_and_pack(a & SIGN, exponent, m);
}

// Both normal with the same sign, every place of b on a place of a, and no
// carry into a new place: the sum is exact, and adding b's significand to
// a's bits makes it. A count's addition of 1 is such a sum. With b's
// exponent at most 231, a lies within 23 places of it only when a is finite
// and has b's sign.
inline bool add_exactly(uint32_t a, uint32_t b, uint32_t& sum) {
    constexpr uint32_t LARGEST_EXPONENT_B = 231;
    const uint32_t places = (a >> 23) - (b >> 23);
    if (places > 23 || (b & INFINITE) - HIDDEN >= LARGEST_EXPONENT_B << 23 ||
        (b & ((uint32_t{1} << places) - 1)) != 0)
        return false;
    sum = a + (((b & FRACTION) | HIDDEN) >> places);
    return ((sum ^ a) >> 23) == 0;
}

inline uint32_t add(uint32_t a, uint32_t b) {
    uint32_t sum;
    return add_exactly(a, b, sum) ? sum : add_rounded(a, b);
}

inline uint32_t subtract(uint32_t a, uint32_t b) {
    return add(a, is_nan(b) ? b : b ^ SIGN);
}

inline uint32_t divide(uint32_t a, uint32_t b) {
    if (is_nan(a)) return a | QUIET;
    if (is_nan(b)) return b | QUIET;
    const uint32_t sign = (a ^ b) & SIGN;
    const uint32_t magnitude_a = a & MAGNITUDE;
    const uint32_t magnitude_b = b & MAGNITUDE;
    if (magnitude_a == INFINITE) return magnitude_b == INFINITE ? DEFAULT_NAN : sign | INFINITE;
    if (magnitude_b == INFINITE) return sign;
    if (magnitude_b == 0) return magnitude_a == 0 ? DEFAULT_NAN : sign | INFINITE;
    if (magnitude_a == 0) return sign;
    int exponent_a;
    int exponent_b;
    uint32_t dividend = significand_of(a, exponent_a);
    uint32_t divisor = significand_of(b, exponent_b);
    for (; dividend < HIDDEN; --exponent_a) dividend <<= 1;
    for (; divisor < HIDDEN; --exponent_b) divisor <<= 1;
    int exponent = exponent_a - exponent_b + EXPONENT_BIAS;
    if (dividend < divisor) { // so that the quotient lies in [1, 2)
        dividend <<= 1;
        --exponent;
    }
    uint32_t quotient = 0; // 27 places, by long division
    for (int place = 0; place < 27; ++place) {
        quotient <<= 1;
        if (dividend >= divisor) {
            dividend -= divisor;
            quotient |= 1;
        }
        dividend <<= 1;
    }
    quotient |= dividend != 0;
    if (exponent < 1) {
        quotient = shift_right_sticky(quotient, 1 - exponent);
        exponent = 1;
    }
    return round_and_pack(sign, exponent, quotient);
}

// Sign and magnitude as one ordered whole number; both zeros are 0.
inline int32_t order_key(uint32_t x) {
    const int32_t negative = -static_cast<int32_t>(x >> 31); // all ones or 0
    return (static_cast<int32_t>(x & MAGNITUDE) ^ negative) - negative;
}

// -1, 0 or 1 as a is below, equal to or above b; neither may be a NaN.
inline int compare_ordered(uint32_t a, uint32_t b) {
    const int32_t key_a = order_key(a);
    const int32_t key_b = order_key(b);
    return (key_a > key_b) - (key_a < key_b);
}

// libgcc's comparisons: the result, set against 0, answers the question, and
// a NaN answers no to all but "not equal". For <, <=, == and !=:
inline int compare_for_below(uint32_t a, uint32_t b) {
    return is_nan(a) || is_nan(b) ? 1 : compare_ordered(a, b);
}
// For > and >=:
inline int compare_for_above(uint32_t a, uint32_t b) {
    return is_nan(a) || is_nan(b) ? -1 : compare_ordered(a, b);
}

// Towards zero; out of range, infinite or a NaN gives the x86's integer
// indefinite, the smallest int32_t.
inline int32_t to_int32(uint32_t a) {
    const int exponent = static_cast<int>(a >> 23 & 0xFF);
    if (exponent < EXPONENT_BIAS) return 0;
    if (exponent >= EXPONENT_BIAS + 31) return INT32_MIN;
    const uint32_t m = (a & FRACTION) | HIDDEN;
    const int places = exponent - EXPONENT_BIAS - 23;
    const uint32_t whole = places >= 0 ? m << places : m >> -places;
    return (a & SIGN) != 0 ? -static_cast<int32_t>(whole) : static_cast<int32_t>(whole);
}

inline uint32_t from_int32(int32_t value) {
    if (value == 0) return 0;
    const uint32_t sign = value < 0 ? SIGN : 0;
    uint32_t m = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    int exponent = EXPONENT_BIAS + 26; // of TOP while m is a whole number
    for (; m >= TOP << 1; ++exponent) m = shift_right_sticky(m, 1);
    for (; m < TOP; --exponent) m <<= 1;
    return round_and_pack(sign, exponent, m);
}

} // namespace soft_float
