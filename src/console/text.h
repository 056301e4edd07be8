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

// Four bytes as one word, in the PC's own byte order.
inline uint32_t word_at(const char* bytes) {
    uint32_t word;
    __builtin_memcpy(&word, bytes, sizeof word);
    return word;
}

// Same length and the same bytes. Eight bytes, the length of every time
// text that the counted loop compares, are two 32-bit words.
inline bool texts_equal(const Text& a, const Text& b) {
    if (a.length != b.length) return false;
    if (a.length == 8)
        return word_at(a.bytes) == word_at(b.bytes) && word_at(a.bytes + 4) == word_at(b.bytes + 4);
    for (uint8_t i = 0; i < a.length; ++i)
        if (a.bytes[i] != b.bytes[i]) return false;
    return true;
}
