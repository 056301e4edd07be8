/* Interrupt vectors through DOS functions 35h (get) and 25h (set). */
#ifndef PLATFORM_DOS_INTERRUPT_VECTORS_H
#define PLATFORM_DOS_INTERRUPT_VECTORS_H

#include "platform/pc_types.h"

typedef struct FarAddress {
    u16 offset;
    u16 segment;
} FarAddress;

void get_vector(u8 number, FarAddress* address);
void set_vector(u8 number, const FarAddress* address);

/* A handler in this program: its offset in the program's one segment. */
void own_address(void (*handler)(void), FarAddress* address);

#endif
