/* Texts: a length and that many bytes, no terminator. Every text of the
   program is short, so a text holds its bytes itself and needs no heap. */
#ifndef CONSOLE_TEXT_H
#define CONSOLE_TEXT_H

#include "platform/pc_types.h"

#define TEXT_CAPACITY 16 /* the longest text made is a 14-byte number text */

typedef struct Text {
    u8 length;
    char bytes[TEXT_CAPACITY];
} Text;

/* A text that lives elsewhere, such as a constant the program writes, goes
   to a call as its bytes and its length: TEXT_OF("...") gives both. */
#define TEXT_OF(literal) (literal), (u8)(sizeof(literal) - 1)

void clear_text(Text* text); /* empty, every byte 0 */

/* Same length and the same bytes. */
bool texts_equal(const Text* a, const Text* b);

#endif
