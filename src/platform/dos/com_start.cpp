#include "platform/dos/com_start.h"

// DOS may give a .COM program less than the 64 KB segment, and the PSP's
// word at offset 2 says where its memory ends. Short of the image, its .bss
// and its stack, the program writes nothing into memory, not even on the
// stack DOS gave it beyond the calls' own words: it writes the failure line
// and the bell and ends (under DOS 1, which has no exit code, silently).
// The compiled code addresses memory through 32-bit registers, so the high
// half of ESP must be 0; it takes the direction flag to be clear.
asm(".section .text.com_entry, \"ax\", @progbits\n"
    ".globl com_entry\n"
    "com_entry:\n\t"
    "cld\n\t"
    "movw %cs, %ax\n\t"
    "negw %ax\n\t"
    "addw 0x0002, %ax\n\t" // paragraphs from this segment to the end of the program's memory
    "cmpw $__paragraphs_needed, %ax\n\t"
    "jb short_of_memory\n\t"
    "movw $__bss_start, %di\n\t"
    "movw $__bss_end, %cx\n\t"
    "subw %di, %cx\n\t"
    "xorb %al, %al\n\t"
    "rep stosb\n\t"
    "movl $__stack_top, %esp\n\t"
    "calll com_main\n"

    "short_of_memory:\n\t"
    "movw $0x3000, %ax\n\t"
    "int $0x21\n\t"
    "testb %al, %al\n\t"
    "jz 2f\n\t"
    "movw $short_of_memory_line, %si\n"
    "1:\n\t"
    "lodsb\n\t"
    "movb %al, %dl\n\t"
    "movb $0x06, %ah\n\t" // direct console output, as the version message
    "int $0x21\n\t"
    "cmpw $short_of_memory_line_end, %si\n\t"
    "jne 1b\n\t"
    "movw $0x4C00, %ax\n\t"
    "int $0x21\n"
    "2:\n\t"
    "int $0x20\n"
    "short_of_memory_line:\n\t"
    ".ascii \"ERROR\\r\\n\\007\"\n" // the bell last
    "short_of_memory_line_end:\n");
