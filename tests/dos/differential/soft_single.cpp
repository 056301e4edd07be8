// The Single arithmetic of the native build of the soft float's
// differential program: the soft float's, as on the PC without a
// coprocessor, so that both builds run the same code.
#include "platform/dos/soft_float.h"
#include "platform/platform.h"

Single pc_single_add(Single a, Single b) {
    return soft_float_add(a, b);
}

Single pc_single_divide(Single dividend, Single divisor) {
    return soft_float_divide(dividend, divisor);
}
