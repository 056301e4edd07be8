// The text screen: BIOS video services (interrupt 10h) and direct writes to
// the text buffer. Some BIOSes change BP in interrupt 10h, so it is saved.
#include <cstdint>

#include "platform/dos/far_memory.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t VIDEO_MODE_BYTE = 0x49;
constexpr uint16_t COLUMNS_WORD = 0x4A;
constexpr uint16_t PAGE_START_WORD = 0x4E; // offset of the active page in the text buffer
constexpr uint16_t ACTIVE_PAGE_BYTE = 0x62;
constexpr uint16_t LAST_ROW_BYTE = 0x84; // kept by an EGA or VGA BIOS
constexpr uint8_t MONOCHROME_MODE = 7;
constexpr uint16_t COLOUR_TEXT_SEGMENT = 0xB800;
constexpr uint16_t MONOCHROME_TEXT_SEGMENT = 0xB000;
constexpr uint8_t STANDARD_ROWS = 25;

uint8_t active_page() {
    return dos::peek_byte(dos::BIOS_DATA_SEGMENT, ACTIVE_PAGE_BYTE);
}

bool monochrome() {
    return dos::peek_byte(dos::BIOS_DATA_SEGMENT, VIDEO_MODE_BYTE) == MONOCHROME_MODE;
}

// An EGA or a VGA answers the request for its information (function 12h,
// BL = 10h); a CGA or MDA BIOS leaves BL as it was. The BIOS data area
// cannot tell: what an older adapter leaves there is not to be trusted.
bool ega_or_better() {
    static bool known;
    static bool answered;
    if (!known) {
        uint16_t bx = 0x0010;
        asm volatile("pushl %%ebp\n\t"
                     "int $0x10\n\t"
                     "popl %%ebp"
                     : "+b"(bx)
                     : "a"(uint16_t{0x1200})
                     : "cx", "cc");
        answered = static_cast<uint8_t>(bx) != 0x10;
        known = true;
    }
    return answered;
}

// Only the CGA shows snow when its buffer is written outside the retrace.
bool cga() {
    return !ega_or_better() && !monochrome();
}

void video_call(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
    asm volatile("pushl %%ebp\n\t"
                 "int $0x10\n\t"
                 "popl %%ebp"
                 : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)
                 :
                 : "cc", "memory");
}

void write_cell(uint16_t segment, uint16_t offset, uint16_t cell) {
    asm volatile("pushw %%es\n\t"
                 "movw %%cx, %%es\n\t"
                 "movw %%ax, %%es:(%%di)\n\t"
                 "popw %%es"
                 :
                 : "c"(segment), "D"(offset), "a"(cell)
                 : "memory");
}

// Waits for the start of a horizontal retrace (status port bit 0) with
// interrupts held off, so the write lands inside it.
void write_cell_in_retrace(uint16_t offset, uint16_t cell) {
    asm volatile("pushw %%es\n\t"
                 "movw %%cx, %%es\n\t"
                 "movw $0x3DA, %%dx\n\t"
                 "pushfw\n\t"
                 "cli\n"
                 "1:\n\t"
                 "inb %%dx, %%al\n\t"
                 "testb $1, %%al\n\t"
                 "jnz 1b\n"
                 "2:\n\t"
                 "inb %%dx, %%al\n\t"
                 "testb $1, %%al\n\t"
                 "jz 2b\n\t"
                 "movw %%bx, %%es:(%%di)\n\t"
                 "popfw\n\t"
                 "popw %%es"
                 :
                 : "c"(COLOUR_TEXT_SEGMENT), "D"(offset), "b"(cell)
                 : "ax", "dx", "cc", "memory");
}

} // namespace

bool pc_screen_resized() {
    return false;
}

VideoMode pc_video_mode() {
    uint16_t ax = 0x0F00;
    uint16_t bx = 0;
    asm volatile("pushl %%ebp\n\t"
                 "int $0x10\n\t"
                 "popl %%ebp"
                 : "+a"(ax), "+b"(bx)
                 :
                 : "cc");
    const uint8_t rows =
        ega_or_better()
            ? static_cast<uint8_t>(dos::peek_byte(dos::BIOS_DATA_SEGMENT, LAST_ROW_BYTE) + 1)
            : STANDARD_ROWS;
    return VideoMode{static_cast<uint8_t>(ax >> 8), rows, static_cast<uint8_t>(bx >> 8)};
}

CursorPosition pc_cursor_position() {
    uint16_t ax = 0x0300;
    uint16_t cx;
    uint16_t dx;
    asm volatile("pushl %%ebp\n\t"
                 "int $0x10\n\t"
                 "popl %%ebp"
                 : "+a"(ax), "=c"(cx), "=d"(dx)
                 : "b"(uint16_t(active_page() << 8))
                 : "cc");
    return CursorPosition{static_cast<uint8_t>(dx >> 8), static_cast<uint8_t>(dx)};
}

// The BIOS keeps the page's cursor word in its data area in step.
void pc_set_cursor(uint8_t row, uint8_t column) {
    video_call(0x0200, static_cast<uint16_t>(active_page() << 8), 0,
               static_cast<uint16_t>(row << 8 | column));
}

void pc_scroll_up(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                  uint8_t right) {
    video_call(static_cast<uint16_t>(0x0600 | lines), static_cast<uint16_t>(attribute << 8),
               static_cast<uint16_t>(top << 8 | left), static_cast<uint16_t>(bottom << 8 | right));
}

void pc_write_char_repeat(char character, uint8_t attribute, uint16_t count) {
    video_call(static_cast<uint16_t>(0x0900 | static_cast<uint8_t>(character)),
               static_cast<uint16_t>(active_page() << 8 | attribute), count, 0);
}

// Two bytes a cell, the character and then its attribute, from the start of
// the active page.
void pc_put_cell(uint8_t row, uint8_t column, char character, uint8_t attribute) {
    const uint16_t columns = dos::peek_word(dos::BIOS_DATA_SEGMENT, COLUMNS_WORD);
    const uint16_t offset = static_cast<uint16_t>(
        dos::peek_word(dos::BIOS_DATA_SEGMENT, PAGE_START_WORD) + (row * columns + column) * 2);
    const uint16_t cell = static_cast<uint16_t>(attribute << 8 | static_cast<uint8_t>(character));
    if (cga())
        write_cell_in_retrace(offset, cell);
    else
        write_cell(monochrome() ? MONOCHROME_TEXT_SEGMENT : COLOUR_TEXT_SEGMENT, offset, cell);
}
