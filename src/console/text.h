// Texts: a length and that many bytes, no terminator. Every text of the
// program is short, so a text holds its bytes itself and needs no heap.
#pragma once

#include <cstdint>

constexpr uint8_t TEXT_CAPACITY = 16; // the longest text made is a 14-byte number text

struct Text {
    uint8_t length;
    char bytes[TEXT_CAPACITY];
};

// A text that lives elsewhere, such as a constant the program writes.
struct TextRef {
    const char* bytes;
    uint8_t length;
};

template <unsigned N> constexpr TextRef text_of(const char (&literal)[N]) {
    static_assert(N >= 1 && N - 1 <= 255, "a text holds at most 255 bytes");
    return TextRef{literal, static_cast<uint8_t>(N - 1)};
}

inline TextRef text_of(const Text& text) {
    return TextRef{text.bytes, text.length};
}

// Same length and the same bytes; stops at the first difference.
inline bool texts_equal(const Text& a, const Text& b) {
    if (a.length != b.length) return false;
    for (uint8_t i = 0; i < a.length; ++i)
        if (a.bytes[i] != b.bytes[i]) return false;
    return true;
}
