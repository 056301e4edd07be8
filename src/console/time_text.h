// The time of day as the text HH:MM:SS, rounded half up to a whole second.
#pragma once

#include "console/text.h"

constexpr uint8_t TIME_TEXT_LENGTH = 8;

Text read_time_text(); // asks the clock anew on every call
