#include "console/text.h"

void clear_text(Text* text) {
    u8 i;
    text->length = 0;
    for (i = 0; i < TEXT_CAPACITY; ++i) text->bytes[i] = 0;
}

bool texts_equal(const Text* a, const Text* b) {
    u8 i;
    if (a->length != b->length) return false;
    for (i = 0; i < a->length; ++i)
        if (a->bytes[i] != b->bytes[i]) return false;
    return true;
}
