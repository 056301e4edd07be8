// The PC's Single arithmetic, without a coprocessor: soft_float.h.
#include "platform/dos/soft_float.h"
#include "platform/platform.h"

Single pc_single_add(Single a, Single b) {
    return soft_float::add(a, b);
}

Single pc_single_divide(Single dividend, Single divisor) {
    return soft_float::divide(dividend, divisor);
}
