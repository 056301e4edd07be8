/* The program's answer to DOS's critical-error call (interrupt 24h): it
   never asks and never retries; it notes the error, so that the DOS call
   that met it reports a device error, and lets that call return. */
#ifndef PLATFORM_DOS_CRITICAL_ERROR_H
#define PLATFORM_DOS_CRITICAL_ERROR_H

#include "platform/pc_types.h"

extern u8 critical_error_seen; /* set by the interrupt 24h handler */

#endif
