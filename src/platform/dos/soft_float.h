/* binary32 arithmetic without a coprocessor, on bit patterns: each result
   rounded to nearest, ties to even, exactly as the x87 gives it once the
   result is stored. An invalid operation gives the x86's default NaN; a NaN
   operand comes back quieted. Written so that bcc builds it for the 8086 and
   the tests build it as C++ beside the hardware's own arithmetic. */
#ifndef PLATFORM_DOS_SOFT_FLOAT_H
#define PLATFORM_DOS_SOFT_FLOAT_H

#include "platform/pc_types.h"

#define SOFT_FLOAT_SIGN ((u32)0x80000000UL)
#define SOFT_FLOAT_FRACTION ((u32)0x007FFFFFUL)

bool soft_float_is_nan(u32 x);
u32 soft_float_add(u32 a, u32 b);
u32 soft_float_divide(u32 a, u32 b);

#endif
