/* The BIOS calls of the screen and the keyboard, and the text buffer's cells. */
#ifndef PLATFORM_DOS_BIOS_CALLS_H
#define PLATFORM_DOS_BIOS_CALLS_H

#include "platform/pc_types.h"

/* Interrupt 10h with these registers: AX comes back, BX and DX in video_bx
   and video_dx. */
u16 video_call(u16 ax, u16 bx, u16 cx, u16 dx);
extern u16 video_bx;
extern u16 video_dx;

void write_cell(u16 segment, u16 offset, u16 cell);
void write_cell_in_retrace(u16 offset, u16 cell); /* in the CGA's buffer, inside a retrace */

bool bios_key_waiting(u16 ax); /* function 01h (11h): ZF clear */
u16 bios_take_key(u16 ax);     /* function 00h (10h) */

#endif
