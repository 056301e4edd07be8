// The Single arithmetic of a PC with a floating-point unit: POSIX, Windows
// and the simulated PC of the tests.
#include <cstring>
#include <limits>

#include "platform/platform.h"

static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4,
              "a Single must be an IEEE 754 binary32 float");

namespace {

float float_of(Single bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The x87 keeps a result in a register with more precision than a Single
// until it is written to memory, and a compiler may never write it (clang
// does not, whatever its options). A volatile variable must be written and
// read back, at every optimisation, so the result is rounded to binary32
// there. The register has rounded it already, to 64 bits (or 53, as its
// precision control says); a sum or a quotient rounded first to 50 bits or
// more and then to a Single's 24 is the Single of rounding it once.
Single stored_bits(float result) {
    volatile float memory = result;
    const float value = memory;
    Single bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

Single pc_single_add(Single a, Single b) {
    return stored_bits(float_of(a) + float_of(b));
}

Single pc_single_divide(Single dividend, Single divisor) {
    return stored_bits(float_of(dividend) / float_of(divisor));
}
