/* The Single arithmetic of a PC without a coprocessor, whatever its
   processor: the soft float. */
#include "platform/dos/soft_float.h"
#include "platform/platform.h"

Single pc_single_add(Single a, Single b) {
    return soft_float_add(a, b);
}

Single pc_single_divide(Single dividend, Single divisor) {
    return soft_float_divide(dividend, divisor);
}
