// Single: every number of the program is an IEEE 754 binary32 value.
#pragma once

#include <limits>

using Single = float;

static_assert(std::numeric_limits<Single>::is_iec559 && sizeof(Single) == 4,
              "Single must be IEEE 754 binary32");
