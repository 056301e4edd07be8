// The routines that g++ -msoft-float calls for Single arithmetic, with the
// meanings libgcc gives them, over soft_float.h.
#include <cstdint>

#include "platform/dos/soft_float.h"

namespace {

uint32_t bits(float value) {
    uint32_t result;
    __builtin_memcpy(&result, &value, sizeof result);
    return result;
}

float single(uint32_t bits) {
    float result;
    __builtin_memcpy(&result, &bits, sizeof result);
    return result;
}

} // namespace

extern "C" {

float __addsf3(float a, float b) {
    return single(soft_float::add(bits(a), bits(b)));
}
float __subsf3(float a, float b) {
    return single(soft_float::subtract(bits(a), bits(b)));
}
float __divsf3(float a, float b) {
    return single(soft_float::divide(bits(a), bits(b)));
}
int32_t __fixsfsi(float a) {
    return soft_float::to_int32(bits(a));
}
float __floatsisf(int32_t a) {
    return single(soft_float::from_int32(a));
}

int __unordsf2(float a, float b) {
    return soft_float::is_nan(bits(a)) || soft_float::is_nan(bits(b));
}
int __eqsf2(float a, float b) {
    return soft_float::compare_for_below(bits(a), bits(b));
}
int __nesf2(float a, float b) {
    return soft_float::compare_for_below(bits(a), bits(b));
}
int __ltsf2(float a, float b) {
    return soft_float::compare_for_below(bits(a), bits(b));
}
int __lesf2(float a, float b) {
    return soft_float::compare_for_below(bits(a), bits(b));
}
int __gtsf2(float a, float b) {
    return soft_float::compare_for_above(bits(a), bits(b));
}
int __gesf2(float a, float b) {
    return soft_float::compare_for_above(bits(a), bits(b));
}
}
