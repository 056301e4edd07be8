/* Interrupt 21h calls, for the C of the DOS services. */
#ifndef PLATFORM_DOS_DOS_CALLS_H
#define PLATFORM_DOS_DOS_CALLS_H

#include "platform/platform.h"

u16 dos_version_word(void); /* function 30h: AL the major version, AH the minor */
u16 dos_read(u8* to); /* function 3Fh, 1 byte of handle 0: the count read, FFFFh when refused */
void dos_write(const char* bytes, u16 count); /* function 40h, handle 1 */
void dos_direct_output(char character);       /* function 06h */
void dos_time(ClockTime* time);               /* function 2Ch */

#endif
