// The block moves that the compiler may emit calls to. Built without loop
// pattern recognition, which would turn these loops into calls of themselves.
#include <cstddef>

extern "C" {

void* memcpy(void* destination, const void* source, size_t count) {
    char* to = static_cast<char*>(destination);
    const char* from = static_cast<const char*>(source);
    while (count-- != 0) *to++ = *from++;
    return destination;
}

void* memmove(void* destination, const void* source, size_t count) {
    char* to = static_cast<char*>(destination);
    const char* from = static_cast<const char*>(source);
    if (to < from) {
        while (count-- != 0) *to++ = *from++;
    } else {
        while (count-- != 0) to[count] = from[count];
    }
    return destination;
}

void* memset(void* destination, int value, size_t count) {
    char* to = static_cast<char*>(destination);
    while (count-- != 0) *to++ = static_cast<char>(value);
    return destination;
}
}
