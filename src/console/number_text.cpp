// The number text: the exact binary value of a Single written out as a whole
// decimal number, then rounded half up to 7 significant digits. Only 32-bit
// integer arithmetic is used, so the DOS build needs no runtime helpers.
#include "console/number_text.h"

#include <cstdint>

namespace {

constexpr int SIGNIFICANT_DIGITS = 7;

// --- The exact value as a big decimal -----------------------------------------

// Four decimal digits a limb keep limb * factor + carry below 2^32 for every
// factor up to MAX_FACTOR (the carry is always smaller than the factor).
constexpr uint32_t LIMB_BASE = 10000;
constexpr int LIMB_DIGITS = 4;
constexpr uint32_t MAX_FACTOR = UINT32_MAX / LIMB_BASE;
constexpr int MAX_LIMBS = 28; // 112 digits: the longest is (2^24 - 1) * 5^149

// A whole number, least significant limb first.
struct BigDecimal {
    uint32_t limbs[MAX_LIMBS];
    int count;
};

void multiply(BigDecimal& number, uint32_t factor) {
    uint32_t carry = 0;
    for (int i = 0; i < number.count; ++i) {
        const uint32_t product = number.limbs[i] * factor + carry;
        number.limbs[i] = product % LIMB_BASE;
        carry = product / LIMB_BASE;
    }
    for (; carry != 0; carry /= LIMB_BASE) number.limbs[number.count++] = carry % LIMB_BASE;
}

// Multiplies by base^exponent in as few passes as the limb size allows.
void multiply_by_power(BigDecimal& number, uint32_t base, int exponent) {
    while (exponent > 0) {
        uint32_t factor = 1;
        for (; exponent > 0 && factor <= MAX_FACTOR / base; --exponent) factor *= base;
        multiply(number, factor);
    }
}

// significand * 2^binary_exponent == number * 10^scale, exactly.
struct ExactDecimal {
    BigDecimal number;
    int scale;
};

ExactDecimal exact_decimal(uint32_t significand, int binary_exponent) {
    ExactDecimal exact;
    exact.number.count = 0;
    for (; significand != 0; significand /= LIMB_BASE)
        exact.number.limbs[exact.number.count++] = significand % LIMB_BASE;
    if (binary_exponent >= 0) {
        multiply_by_power(exact.number, 2, binary_exponent);
        exact.scale = 0;
    } else { // m / 2^k == m * 5^k / 10^k
        multiply_by_power(exact.number, 5, -binary_exponent);
        exact.scale = binary_exponent;
    }
    return exact;
}

int digit_count(const BigDecimal& number) {
    int count = (number.count - 1) * LIMB_DIGITS;
    for (uint32_t top = number.limbs[number.count - 1]; top != 0; top /= 10) ++count;
    return count;
}

// The digit worth 10^position.
uint32_t digit_at(const BigDecimal& number, int position) {
    uint32_t limb = number.limbs[position / LIMB_DIGITS];
    for (int i = position % LIMB_DIGITS; i > 0; --i) limb /= 10;
    return limb % 10;
}

// --- Rounding to 7 digits ----------------------------------------------------

// digits * 10^exponent, with digits a whole number.
struct ScaledDigits {
    uint32_t digits;
    int exponent;
};

// The first 8 digits, cut off: the eighth alone decides the half-up rounding.
ScaledDigits leading_digits(const ExactDecimal& exact) {
    constexpr int wanted = SIGNIFICANT_DIGITS + 1;
    const int length = digit_count(exact.number);
    ScaledDigits head{0, exact.scale + length - wanted};
    for (int position = length - 1; position >= length - wanted; --position)
        head.digits = head.digits * 10 + (position >= 0 ? digit_at(exact.number, position) : 0);
    return head;
}

// Half up in magnitude, then without trailing zeros; a carry through nines
// (9999999.5 to 10000000) leaves a single 1.
ScaledDigits round_half_up(ScaledDigits head) {
    ScaledDigits rounded{(head.digits + 5) / 10, head.exponent + 1};
    for (; rounded.digits % 10 == 0; rounded.digits /= 10) ++rounded.exponent;
    return rounded;
}

// --- Writing the text --------------------------------------------------------

struct DigitString {
    char bytes[SIGNIFICANT_DIGITS];
    int length;
};

DigitString digit_string(uint32_t digits) {
    DigitString string{{}, 0};
    for (uint32_t rest = digits; rest != 0; rest /= 10) ++string.length;
    for (int i = string.length - 1; i >= 0; --i, digits /= 10)
        string.bytes[i] = static_cast<char>('0' + digits % 10);
    return string;
}

void append(Text& text, char byte) {
    text.bytes[text.length++] = byte;
}

void append_zeros(Text& text, int count) {
    for (int i = 0; i < count; ++i) append(text, '0');
}

// point: how many digits stand before the decimal point (0 or less: none).
void append_fixed_form(Text& text, const DigitString& digits, int point) {
    if (point <= 0) {
        append(text, '.');
        append_zeros(text, -point);
    }
    for (int i = 0; i < digits.length; ++i) {
        if (i > 0 && i == point) append(text, '.');
        append(text, digits.bytes[i]);
    }
    append_zeros(text, point - digits.length);
}

// power: the power of ten of the first digit; |power| <= 45 for a Single.
void append_exponent_form(Text& text, const DigitString& digits, int power) {
    append(text, digits.bytes[0]);
    if (digits.length > 1) append(text, '.');
    for (int i = 1; i < digits.length; ++i) append(text, digits.bytes[i]);
    append(text, 'E');
    append(text, power < 0 ? '-' : '+');
    const int magnitude = power < 0 ? -power : power;
    append(text, static_cast<char>('0' + magnitude / 10));
    append(text, static_cast<char>('0' + magnitude % 10));
}

void append_magnitude(Text& text, uint32_t significand, int binary_exponent) {
    const ScaledDigits rounded =
        round_half_up(leading_digits(exact_decimal(significand, binary_exponent)));
    const DigitString digits = digit_string(rounded.digits);
    const int point = rounded.exponent + digits.length;
    if (point <= SIGNIFICANT_DIGITS && rounded.exponent >= -SIGNIFICANT_DIGITS)
        append_fixed_form(text, digits, point);
    else
        append_exponent_form(text, digits, point - 1);
}

void append_word(Text& text, const char* word) {
    for (; *word != '\0'; ++word) append(text, *word);
}

// --- The fields of a binary32 value ---------------------------------------------

constexpr uint32_t FRACTION_BITS = 23;
constexpr uint32_t FRACTION_MASK = (uint32_t{1} << FRACTION_BITS) - 1;
constexpr uint32_t EXPONENT_MASK = 0xFF;
constexpr int EXPONENT_BIAS = 127;

} // namespace

Text make_number_text(Single value) {
    const uint32_t bits = bits_of(value);
    const uint32_t exponent_field = (bits >> FRACTION_BITS) & EXPONENT_MASK;
    const uint32_t fraction = bits & FRACTION_MASK;
    Text text{};
    if (exponent_field == 0 && fraction == 0) { // either sign
        append_word(text, " 0 ");
        return text;
    }
    append(text, (bits >> 31) != 0 ? '-' : ' ');
    if (exponent_field == EXPONENT_MASK) // never passed by the program; kept short and harmless
        append_word(text, fraction == 0 ? "INF" : "NAN");
    else if (exponent_field == 0) // subnormal: no hidden bit, the exponent of the smallest normal
        append_magnitude(text, fraction, 1 - EXPONENT_BIAS - static_cast<int>(FRACTION_BITS));
    else
        append_magnitude(text, fraction | (FRACTION_MASK + 1),
                         static_cast<int>(exponent_field) - EXPONENT_BIAS -
                             static_cast<int>(FRACTION_BITS));
    append(text, ' ');
    return text;
}
