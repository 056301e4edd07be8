/* The number text of a Single: a sign slot, the value to at most 7
   significant digits in fixed or exponent form, then one blank. */
#ifndef CONSOLE_NUMBER_TEXT_H
#define CONSOLE_NUMBER_TEXT_H

#include "console/text.h"
#include "platform/pc_types.h"

Text make_number_text(Single value);

#endif
