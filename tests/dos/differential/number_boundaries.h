/* The Singles next to where the number text's rounding turns, at every
   decimal exponent: made by number_boundaries.py. */
#ifndef DIFFERENTIAL_NUMBER_BOUNDARIES_H
#define DIFFERENTIAL_NUMBER_BOUNDARIES_H

#include "platform/pc_types.h"

extern const int BOUNDARY_COUNT;
extern const u32 BOUNDARIES[];

#endif
