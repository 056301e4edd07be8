// The number text of a Single: a sign slot, the value to at most 7
// significant digits in fixed or exponent form, then one blank.
#pragma once

#include "console/single.h"
#include "console/text.h"

Text make_number_text(Single value);
