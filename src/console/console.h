// The console and clock services of the speed test.
#pragma once

#include "console/console_output.h"
#include "console/key_poll.h"
#include "console/number_text.h"
#include "console/single.h"
#include "console/text.h"
#include "console/time_text.h"
