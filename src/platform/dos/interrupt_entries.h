/* Where the interrupts that the program takes enter it: each handler loads
   the program's own segment itself. */
#ifndef PLATFORM_DOS_INTERRUPT_ENTRIES_H
#define PLATFORM_DOS_INTERRUPT_ENTRIES_H

void dos_fault_entry(void);          /* 00h and 04h: calls dos_fault on the program's stack */
void dos_critical_error_entry(void); /* 24h */
void dos_break_entry(void);          /* 1Bh and 23h: back to the program at once */

void dos_fault(void);

#endif
