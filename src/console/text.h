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

// Two and four bytes as one number, in the PC's own byte order.
inline uint16_t half_word_at(const char* bytes) {
    uint16_t half;
    __builtin_memcpy(&half, bytes, sizeof half);
    return half;
}
inline uint32_t word_at(const char* bytes) {
    uint32_t word;
    __builtin_memcpy(&word, bytes, sizeof word);
    return word;
}

// Same length and the same bytes. Eight bytes, the length of every time
// text that the counted loop compares, are compared as the three pieces a
// time text is built of: the hour's two digits, the minute with its colons,
// the second's two digits.
inline bool texts_equal(const Text& a, const Text& b) {
    if (a.length != b.length) return false;
    if (a.length == 8)
        return half_word_at(a.bytes) == half_word_at(b.bytes) &&
               word_at(a.bytes + 2) == word_at(b.bytes + 2) &&
               half_word_at(a.bytes + 6) == half_word_at(b.bytes + 6);
    for (uint8_t i = 0; i < a.length; ++i)
        if (a.bytes[i] != b.bytes[i]) return false;
    return true;
}
