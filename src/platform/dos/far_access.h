/* Memory outside the program's segment: the BIOS data area and the text
   video buffer. */
#ifndef PLATFORM_DOS_FAR_ACCESS_H
#define PLATFORM_DOS_FAR_ACCESS_H

#include "platform/pc_types.h"

#define BIOS_DATA_SEGMENT 0x0040

u8 peek_byte(u16 segment, u16 offset);
u16 peek_word(u16 segment, u16 offset);
void poke_word(u16 segment, u16 offset, u16 value);

/* The FLAGS as they were, with interrupts then held off; and put back. */
u16 interrupts_off(void);
void interrupts_back(u16 flags);

#endif
