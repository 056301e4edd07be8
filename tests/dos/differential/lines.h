/* The lines a differential program writes, the same bytes from its 8086
   build and its native one: texts, bits in hexadecimal, CR LF line ends,
   gathered and handed on in blocks. */
#ifndef DIFFERENTIAL_LINES_H
#define DIFFERENTIAL_LINES_H

#include "platform/pc_types.h"

void put_bytes(const char* bytes, u16 length);
void put_word(const char* word); /* up to its terminator */
void put_hex(u32 value);         /* eight digits */
void put_line_end(void);
void flush_lines(void);

/* Every value of a program's sequence, from its seed: xorshift32. */
u32 next_random(u32* state);

/* The program's own lines, from the first to the last. */
void write_lines(void);

/* Each build's way out: standard output, and the end with exit code 0
   once the lines are written. */
void write_out(const char* bytes, u16 length);
NORETURN void end_lines(void);

#endif
