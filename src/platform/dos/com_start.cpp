#include "platform/dos/com_start.h"

// The compiled code addresses memory through 32-bit registers, so the high
// half of ESP must be 0; it takes the direction flag to be clear.
asm(".section .text.com_entry, \"ax\", @progbits\n"
    ".globl com_entry\n"
    "com_entry:\n\t"
    "cld\n\t"
    "movw $__bss_start, %di\n\t"
    "movw $__bss_end, %cx\n\t"
    "subw %di, %cx\n\t"
    "xorb %al, %al\n\t"
    "rep stosb\n\t"
    "movl $__stack_top, %esp\n\t"
    "calll com_main\n");
