/* Ctrl+Break and Ctrl+C during a run: neither stops it, and neither reaches
   DOS or the next program. */
#ifndef PLATFORM_DOS_BREAK_KEYS_H
#define PLATFORM_DOS_BREAK_KEYS_H

/* Interrupt 1Bh, which the BIOS calls on Ctrl+Break and through which DOS
   notes a break, is the program's for the run; so is 23h, DOS's Ctrl+C
   handler, which lets DOS go on should it act on a break all the same. DOS
   puts 23h back from the PSP when the program ends. */
void take_break_keys(void);

/* 1Bh put back, and every Ctrl+C and Ctrl+Break entry that the last count
   left in the BIOS keyboard buffer taken out, the other keys kept in order. */
void give_back_break_keys(void);

#endif
