#include "platform/dos/com_start.h"

// Everything up to the call of com_main runs on any 8086, so that an older
// processor is told, not hung: the compiled code is 386 code. The processor
// comes first, since neither more memory nor a newer DOS would let it run
// the program; then the memory, since the DOS version test is compiled code
// that needs the program's stack.
//
// The processor is told by the FLAGS register: bit 15 stays set on an 8086,
// 8088, 80186, V20 or V30, and is clear on a 286 and later; bits 12-14 cannot
// be set on a 286 in real mode, and a 386 can set at least bit 14 (NT), also
// in the virtual-8086 mode of an expanded-memory manager, whose IOPL bits
// (12-13) may survive being cleared. The flags are put back as they were.
//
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
    "pushfw\n\t"
    "popw %bx\n\t"
    "movw %bx, %ax\n\t"
    "andw $0x0FFF, %ax\n\t"
    "pushw %ax\n\t"
    "popfw\n\t"
    "pushfw\n\t"
    "popw %ax\n\t" // bit 15 after clearing it
    "movw %bx, %cx\n\t"
    "orw $0x7000, %cx\n\t"
    "pushw %cx\n\t"
    "popfw\n\t"
    "pushfw\n\t"
    "popw %cx\n\t" // bits 12-14 after setting them
    "pushw %bx\n\t"
    "popfw\n\t"
    "testb $0x80, %ah\n\t"
    "jnz before_the_386\n\t"
    "testb $0x70, %ch\n\t"
    "jz before_the_386\n\t"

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

    "before_the_386:\n\t"
    "movw $before_the_386_line, %si\n\t"
    "movw $before_the_386_line_end, %bx\n\t"
    "jmp 1f\n"
    "short_of_memory:\n\t"
    "movw $0x3000, %ax\n\t"
    "int $0x21\n\t"
    "testb %al, %al\n\t"
    "jz 2f\n\t"
    "movw $short_of_memory_line, %si\n\t"
    "movw $short_of_memory_line_end, %bx\n"
    "1:\n\t"
    "lodsb\n\t"
    "movb %al, %dl\n\t"
    "movb $0x06, %ah\n\t" // direct console output, as the version message
    "int $0x21\n\t"
    "cmpw %bx, %si\n\t"
    "jne 1b\n\t"
    "movw $0x3000, %ax\n\t"
    "int $0x21\n\t"
    "testb %al, %al\n\t"
    "jz 2f\n\t"
    "movw $0x4C00, %ax\n\t"
    "int $0x21\n"
    "2:\n\t"
    "int $0x20\n"
    "before_the_386_line:\n\t"
    ".ascii \"\\r\\nRequires a 386 or later\\r\\n\"\n"
    "before_the_386_line_end:\n"
    "short_of_memory_line:\n\t"
    ".ascii \"ERROR\\r\\n\\007\"\n" // the bell last
    "short_of_memory_line_end:\n");
