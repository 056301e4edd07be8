/* The integer types every PC's build shares, and bool for C. The core is
   C for bcc, whose int has 16 bits and which has no <stdint.h>, and C++ for
   every other PC. The check build compiles it as C on a 64-bit PC, where
   unsigned long is wider than u32: a conversion that bcc would skip shows
   there as one the compiler warns of. */
#ifndef PLATFORM_PC_TYPES_H
#define PLATFORM_PC_TYPES_H

#ifdef __cplusplus
#include <stdint.h>
typedef uint8_t u8;
typedef uint16_t u16;
typedef uint32_t u32;
typedef int16_t i16;
typedef int32_t i32;
#define NORETURN [[noreturn]]
#else
typedef unsigned char u8;
typedef unsigned short u16;
typedef unsigned long u32;
typedef short i16;
typedef long i32;
typedef unsigned char bool;
#define true 1
#define false 0
#ifdef __GNUC__
#define NORETURN __attribute__((noreturn))
#else
#define NORETURN
#endif
#endif

/* A Single, every number of the program, is the bit pattern of an IEEE 754
   binary32 value. */
typedef u32 Single;

#endif
