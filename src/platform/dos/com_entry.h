/* The start of SPEEDTST.COM: DOS loads it at offset 100h of one segment
   (CS = DS = ES = SS), and the whole program stays in it. The start-up code
   checks that DOS gave it the memory it needs, zeroes the uninitialised
   data, since DOS leaves memory as the previous program left it, sets up
   its stack and calls com_main, which never returns. */
#ifndef PLATFORM_DOS_COM_ENTRY_H
#define PLATFORM_DOS_COM_ENTRY_H

#include "platform/pc_types.h"

extern u16 com_stack_top; /* where the program's stack starts, for a fault's handler */

void com_main(void);

#endif
