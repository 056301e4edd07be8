/* A .COM image: one segment, loaded at offset 100h, behind the PSP. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(com_entry)

STACK_SIZE = 4096;

SECTIONS
{
    . = 0x100;
    .text : {
        KEEP(*(.text.com_entry))
        *(.text .text.*)
    }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    /* Nothing runs global constructors: the program must not need any. */
    .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
    ASSERT(SIZEOF(.init_array) == 0, "global constructors are not run in a .COM program")

    /* Not in the file: the start-up code zeroes it. */
    .bss (NOLOAD) : ALIGN(4) {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        . = ALIGN(4);
        __bss_end = .;
    }
    __stack_top = __bss_end + STACK_SIZE;
    __paragraphs_needed = (__stack_top + 15) / 16; /* from the PSP on: checked at start */
    ASSERT(__stack_top <= 0xFFF0, "the program, its data and its stack must fit in one segment")

    /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.got .got.plt) }
}
