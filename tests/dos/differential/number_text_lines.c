/* The number text of Singles of both signs at every exponent, with fixed,
   random and extreme fractions, next to where the rounding turns, and at
   random: one line a value, its bits and its text. */
#include "console/number_text.h"
#include "lines.h"
#include "number_boundaries.h"

#define RANDOM_VALUES 1500
#define FRACTIONS_AT_EACH_EXPONENT 5

static void put_number_line(Single value) {
    Text text;
    text = make_number_text(value);
    put_hex(value);
    put_bytes(" [", (u16)2);
    put_bytes(text.bytes, (u16)text.length);
    put_bytes("]", (u16)1);
    put_line_end();
}

void write_lines(void) {
    static const u32 fractions[4] = {0L, 1L, 0x400000L, 0x7FFFFFL};
    u32 state = 0x2901L;
    u32 exponent;
    u32 value;
    int i;
    for (exponent = 0; exponent < (u32)255; ++exponent)
        for (i = 0; i < FRACTIONS_AT_EACH_EXPONENT; ++i) {
            u32 fraction = i < 4 ? fractions[i] : next_random(&state) & (u32)0x7FFFFFL;
            value = exponent << 23 | fraction;
            put_number_line(value);
            put_number_line(value | (u32)0x80000000L);
        }
    for (i = 0; i < BOUNDARY_COUNT; ++i) {
        put_number_line(BOUNDARIES[i]);
        put_number_line(BOUNDARIES[i] | (u32)0x80000000L);
    }
    for (i = 0; i < RANDOM_VALUES; ++i) {
        value = next_random(&state);
        if ((value & (u32)0x7F800000L) != (u32)0x7F800000L) put_number_line(value);
    }
}
