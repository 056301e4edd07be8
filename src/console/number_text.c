/* The number text: the exact binary value of a Single written out as a whole
   decimal number, then rounded half up to 7 significant digits. Only 32-bit
   integer arithmetic is used, and no division of a negative number. */
#include "console/number_text.h"

#define SIGNIFICANT_DIGITS 7

/* --- The exact value as a big decimal ----------------------------------------- */

/* Four decimal digits a limb keep limb * factor + carry below 2^32 for every
   factor up to MAX_FACTOR (the carry is always smaller than the factor). */
#define LIMB_BASE ((u32)10000)
#define LIMB_DIGITS 4
#define MAX_FACTOR ((u32)429496) /* (2^32 - 1) / LIMB_BASE */
#define MAX_LIMBS 28             /* 112 digits: the longest is (2^24 - 1) * 5^149 */

/* A whole number, least significant limb first. A limb, below 10000, is an
   int, which bcc divides without a call. */
typedef struct BigDecimal {
    int limbs[MAX_LIMBS];
    int count;
} BigDecimal;

static void multiply(BigDecimal* number, u32 factor) {
    u32 carry = 0;
    int i;
    for (i = 0; i < number->count; ++i) {
        const u32 product = (u32)number->limbs[i] * factor + carry;
        number->limbs[i] = (int)(product % LIMB_BASE);
        carry = product / LIMB_BASE;
    }
    for (; carry != 0; carry /= LIMB_BASE)
        number->limbs[number->count++] = (int)(carry % LIMB_BASE);
}

/* Multiplies by base^exponent in as few passes as the limb size allows. */
static void multiply_by_power(BigDecimal* number, u32 base, int exponent) {
    while (exponent > 0) {
        u32 factor = 1;
        for (; exponent > 0 && factor <= MAX_FACTOR / base; --exponent) factor *= base;
        multiply(number, factor);
    }
}

/* significand * 2^binary_exponent == number * 10^scale, exactly. */
typedef struct ExactDecimal {
    BigDecimal number;
    int scale;
} ExactDecimal;

static void exact_decimal(ExactDecimal* exact, u32 significand, int binary_exponent) {
    exact->number.count = 0;
    for (; significand != 0; significand /= LIMB_BASE)
        exact->number.limbs[exact->number.count++] = (int)(significand % LIMB_BASE);
    if (binary_exponent >= 0) {
        multiply_by_power(&exact->number, (u32)2, binary_exponent);
        exact->scale = 0;
    } else { /* m / 2^k == m * 5^k / 10^k */
        multiply_by_power(&exact->number, (u32)5, -binary_exponent);
        exact->scale = binary_exponent;
    }
}

static int digit_count(const BigDecimal* number) {
    int count = (number->count - 1) * LIMB_DIGITS;
    int top;
    for (top = number->limbs[number->count - 1]; top != 0; top /= 10) ++count;
    return count;
}

/* The digit worth 10^position. */
static int digit_at(const BigDecimal* number, int position) {
    int limb = number->limbs[position / LIMB_DIGITS];
    int i;
    for (i = position % LIMB_DIGITS; i > 0; --i) limb /= 10;
    return limb % 10;
}

/* --- Rounding to 7 digits ---------------------------------------------------- */

/* digits * 10^exponent, with digits a whole number. */
typedef struct ScaledDigits {
    u32 digits;
    int exponent;
} ScaledDigits;

/* The first 8 digits, cut off: the eighth alone decides the half-up rounding. */
static ScaledDigits leading_digits(const ExactDecimal* exact) {
    const int wanted = SIGNIFICANT_DIGITS + 1;
    const int length = digit_count(&exact->number);
    ScaledDigits head;
    int position;
    head.digits = 0;
    head.exponent = exact->scale + length - wanted;
    for (position = length - 1; position >= length - wanted; --position)
        head.digits =
            head.digits * 10 + (u32)(position >= 0 ? digit_at(&exact->number, position) : 0);
    return head;
}

/* Half up in magnitude, then without trailing zeros; a carry through nines
   (9999999.5 to 10000000) leaves a single 1. */
static ScaledDigits round_half_up(const ScaledDigits* head) {
    ScaledDigits rounded;
    rounded.digits = (head->digits + 5) / 10;
    rounded.exponent = head->exponent + 1;
    for (; rounded.digits % 10 == 0; rounded.digits /= 10) ++rounded.exponent;
    return rounded;
}

/* --- Writing the text -------------------------------------------------------- */

typedef struct DigitString {
    char bytes[SIGNIFICANT_DIGITS];
    int length;
} DigitString;

static DigitString digit_string(u32 digits) {
    DigitString string;
    u32 rest;
    int i;
    string.length = 0;
    for (rest = digits; rest != 0; rest /= 10) ++string.length;
    for (i = string.length - 1; i >= 0; --i, digits /= 10)
        string.bytes[i] = (char)('0' + digits % 10);
    return string;
}

static void append(Text* text, char byte) {
    text->bytes[text->length++] = byte;
}

static void append_zeros(Text* text, int count) {
    int i;
    for (i = 0; i < count; ++i) append(text, '0');
}

/* point: how many digits stand before the decimal point (0 or less: none). */
static void append_fixed_form(Text* text, const DigitString* digits, int point) {
    int i;
    if (point <= 0) {
        append(text, '.');
        append_zeros(text, -point);
    }
    for (i = 0; i < digits->length; ++i) {
        if (i > 0 && i == point) append(text, '.');
        append(text, digits->bytes[i]);
    }
    append_zeros(text, point - digits->length);
}

/* power: the power of ten of the first digit; |power| <= 45 for a Single. */
static void append_exponent_form(Text* text, const DigitString* digits, int power) {
    const int magnitude = power < 0 ? -power : power;
    int i;
    append(text, digits->bytes[0]);
    if (digits->length > 1) append(text, '.');
    for (i = 1; i < digits->length; ++i) append(text, digits->bytes[i]);
    append(text, 'E');
    append(text, power < 0 ? '-' : '+');
    append(text, (char)('0' + magnitude / 10));
    append(text, (char)('0' + magnitude % 10));
}

static void append_magnitude(Text* text, u32 significand, int binary_exponent) {
    ExactDecimal exact;
    ScaledDigits head;
    ScaledDigits rounded;
    DigitString digits;
    int point;
    exact_decimal(&exact, significand, binary_exponent);
    head = leading_digits(&exact);
    rounded = round_half_up(&head);
    digits = digit_string(rounded.digits);
    point = rounded.exponent + digits.length;
    if (point <= SIGNIFICANT_DIGITS && rounded.exponent >= -SIGNIFICANT_DIGITS)
        append_fixed_form(text, &digits, point);
    else
        append_exponent_form(text, &digits, point - 1);
}

static void append_word(Text* text, const char* word) {
    for (; *word != '\0'; ++word) append(text, *word);
}

/* --- The fields of a binary32 value --------------------------------------------- */

#define FRACTION_BITS 23
#define FRACTION_MASK ((u32)0x007FFFFFL)
#define EXPONENT_MASK 0xFF
#define EXPONENT_BIAS 127

Text make_number_text(Single value) {
    /* Ints and one test of the fraction: each test of a long is a call in bcc. */
    const int exponent_field = (int)(value >> FRACTION_BITS) & EXPONENT_MASK;
    const u32 fraction = value & FRACTION_MASK;
    const bool no_fraction = fraction == 0;
    Text text;
    text.length = 0;
    if (exponent_field == 0 && no_fraction) { /* either sign */
        append_word(&text, " 0 ");
        return text;
    }
    append(&text, (value >> 31) != 0 ? '-' : ' ');
    if (exponent_field == EXPONENT_MASK) /* never passed by the program; kept short and harmless */
        append_word(&text, no_fraction ? "INF" : "NAN");
    else if (exponent_field ==
             0) /* subnormal: no hidden bit, the exponent of the smallest normal */
        append_magnitude(&text, fraction, 1 - EXPONENT_BIAS - FRACTION_BITS);
    else
        append_magnitude(&text, fraction | (FRACTION_MASK + 1),
                         exponent_field - EXPONENT_BIAS - FRACTION_BITS);
    append(&text, ' ');
    return text;
}
