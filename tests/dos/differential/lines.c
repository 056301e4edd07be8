/*
 * Gathers text in one static block, which goes to write_out when the next byte finds it full. What
 * remains at the end needs a closing flush_lines.
 */
#include "lines.h"

#define BLOCK 512

static char block[BLOCK];
static u16 used;

void put_bytes(const char* bytes, u16 length) {
    u16 i;
    for (i = 0; i < length; ++i) {
        if (used == BLOCK) flush_lines();
        block[used++] = bytes[i];
    }
}

void put_word(const char* word) {
    u16 length = 0;
    while (word[length] != '\0') ++length;
    put_bytes(word, length);
}

void put_hex(u32 value) {
    char digits[8];
    int i;
    /* Low four bits go last: 0x2A gives 0000002A. */
    for (i = 7; i >= 0; --i) {
        digits[i] = "0123456789ABCDEF"[(int)(value & (u32)15)];
        value >>= 4;
    }
    put_bytes(digits, (u16)8);
}

void put_line_end(void) {
    put_bytes("\r\n", (u16)2);
}

void flush_lines(void) {
    write_out(block, used);
    used = 0;
}

/* A zero state stays zero, so the seed must not be zero. */
u32 next_random(u32* state) {
    u32 x = *state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    *state = x;
    return x;
}
