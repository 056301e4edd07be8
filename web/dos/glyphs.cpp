// GLYPHS.COM: the video BIOS's 8x16 font on standard output, 16 bytes for
// each of the 256 characters, one byte a pixel line, the leftmost pixel in
// the top bit. The page reads the text of the emulated screen from its
// frames with it, while SPEEDTST.COM runs.
#include <cstdint>

#include "platform/dos/com_start.h"
#include "platform/dos/far_memory.h"
#include "standard_output.h"

namespace {

constexpr uint16_t FONT_SIZE = 256 * 16;

uint8_t font[FONT_SIZE];

} // namespace

void com_main() {
    // Function 11h, 30h: where a font is; BH = 06h names the 8x16 one.
    uint16_t segment;
    uint16_t offset;
    asm volatile("pushl %%ebp\n\t"
                 "pushw %%es\n\t"
                 "int $0x10\n\t"
                 "movw %%es, %%ax\n\t"
                 "movw %%bp, %%bx\n\t"
                 "popw %%es\n\t"
                 "popl %%ebp"
                 : "=a"(segment), "=b"(offset)
                 : "a"(uint16_t{0x1130}), "b"(uint16_t{0x0600})
                 : "cx", "dx", "cc");
    for (uint16_t at = 0; at < FONT_SIZE; ++at)
        font[at] = dos::peek_byte(segment, static_cast<uint16_t>(offset + at));
    page::write_output(font, FONT_SIZE);
    page::end_program();
}
