/* The soft float's operations and the Single's own on many pairs: every
   pair of values at the edges (zeros, subnormals, the extremes of each range,
   infinities, NaNs, values around 2^24 and 2^31), pairs near each other,
   where sums cancel, carry and round, and pairs at random. One line a pair:
   the operands, the sums a + b and b + a, the quotient, whether a is a NaN
   and below b, a rounded to a whole number (where it is in range), and the
   Singles of a count and of a whole number taken from b's bits. */
#include "console/ways_out.h"
#include "lines.h"
#include "platform/dos/soft_float.h"
#include "platform/platform.h"
#include "speedtest/single_arithmetic.h"

#define NEAR_PAIRS 6000
#define RANDOM_PAIRS 3000

static const u32 EDGES[] = {
    0x00000000L, 0x00000001L, 0x00000002L, 0x007FFFFFL, 0x00800000L, 0x00800001L, 0x33800000L,
    0x34000000L, 0x3EFFFFFFL, 0x3F000000L, 0x3F7FFFFFL, 0x3F800000L, 0x3F800001L, 0x3FC00000L,
    0x40400000L, 0x4B000000L, 0x4B7FFFFFL, 0x4B800000L, 0x4B800001L, 0x4EFFFFFFL, 0x4F000000L,
    0x7F7FFFFFL, 0x7F800000L, 0x7FC00000L, 0x7F800001L, 0x7FFFFFFFL, 0x447A0000L, 0x457A0000L,
    0x42480000L, 0x40200000L, 0x46FFFEFFL, 0x46FFFF00L, 0x47000080L, 0x47000081L,
};

static void put_result(u32 bits) {
    put_bytes(" ", (u16)1);
    put_hex(bits);
}

/* Rounds to a whole number from -32768 to 32767: up to -32768.5 below zero
   (ties to even), short of 32767.5 above. */
static bool whole_in_range(u32 a) {
    const u32 magnitude = a & (u32)0x7FFFFFFFL;
    return (a & (u32)0x80000000L) != 0 ? magnitude <= (u32)0x47000080L
                                       : magnitude < (u32)0x46FFFF00L;
}

static void put_pair_line(u32 a, u32 b) {
    put_hex(a);
    put_result(b);
    put_result(pc_single_add(a, b));
    put_result(pc_single_add(b, a));
    put_result(pc_single_divide(a, b));
    put_bytes(soft_float_is_nan(a) ? " nan" : " num", (u16)4);
    put_bytes(single_below(a, b) ? " below" : " not", (u16)(single_below(a, b) ? 6 : 4));
    if (whole_in_range(a))
        put_result((u32)(u16)single_to_whole(a));
    else
        put_bytes(" -", (u16)2);
    put_result(single_of_count(b >> 8));
    put_result(single_of_whole((i16)(u16)b));
    put_line_end();
}

void raise_failure(void) {
    put_word("failure");
    put_line_end();
    end_lines();
}

/* b near a: the same sign or the other, an exponent at most 25 away, any
   fraction, so that sums round, carry and cancel. */
static u32 near(u32 a, u32* state) {
    u32 random = next_random(state);
    u32 exponent = (a >> 23) & (u32)0xFF;
    u32 step = random & (u32)0x1F;
    exponent = (random & (u32)0x20) != 0 ? exponent + step : exponent - step;
    if (exponent > (u32)254) exponent = (u32)254 - (random & (u32)0x7);
    return ((a ^ (random & (u32)0x80000000L)) & (u32)0x80000000L) | exponent << 23 |
           next_random(state) >> 9;
}

void write_lines(void) {
    u32 state = 0x3001L;
    u32 a;
    int count = (int)(sizeof EDGES / sizeof EDGES[0]);
    int i;
    int j;
    for (i = 0; i < 2 * count; ++i)
        for (j = 0; j < 2 * count; ++j)
            put_pair_line(EDGES[i / 2] | (u32)(i & 1) << 31, EDGES[j / 2] | (u32)(j & 1) << 31);
    for (i = 0; i < NEAR_PAIRS; ++i) {
        a = next_random(&state);
        put_pair_line(a, near(a, &state));
    }
    for (i = 0; i < RANDOM_PAIRS; ++i) {
        a = next_random(&state);
        put_pair_line(a, next_random(&state));
    }
}
