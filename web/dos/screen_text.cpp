// SCRNTEXT.COM: the rows of the active text page on standard output, each
// without its trailing blanks and ended by CR LF, down to the last row that
// holds anything but blanks. A cell that holds 00h is a blank, as the screen
// shows it. The text buffer is at B000h in the monochrome mode 7 and at
// B800h in the colour text modes; the rows are the EGA or VGA BIOS's count
// at 0484h, or 25 where the BIOS keeps none there (CGA, MDA).
#include <cstdint>

#include "platform/dos/com_start.h"
#include "platform/dos/far_memory.h"
#include "standard_output.h"

namespace {

constexpr uint16_t VIDEO_MODE_BYTE = 0x49;
constexpr uint16_t COLUMNS_WORD = 0x4A;
constexpr uint16_t PAGE_START_WORD = 0x4E;
constexpr uint16_t LAST_ROW_BYTE = 0x84;
constexpr uint8_t MONOCHROME_MODE = 7;
constexpr uint16_t MONOCHROME_SEGMENT = 0xB000;
constexpr uint16_t COLOUR_SEGMENT = 0xB800;
constexpr uint16_t ROWS_WITHOUT_COUNT = 25;
constexpr uint16_t MAX_COLUMNS = 132;

struct Page {
    uint16_t segment;
    uint16_t start;
    uint16_t columns;
    uint16_t rows;
};

Page active_page() {
    using dos::BIOS_DATA_SEGMENT;
    const uint8_t mode = dos::peek_byte(BIOS_DATA_SEGMENT, VIDEO_MODE_BYTE);
    const uint8_t last_row = dos::peek_byte(BIOS_DATA_SEGMENT, LAST_ROW_BYTE);
    return Page{mode == MONOCHROME_MODE ? MONOCHROME_SEGMENT : COLOUR_SEGMENT,
                dos::peek_word(BIOS_DATA_SEGMENT, PAGE_START_WORD),
                dos::peek_word(BIOS_DATA_SEGMENT, COLUMNS_WORD),
                last_row != 0 ? static_cast<uint16_t>(last_row + 1) : ROWS_WITHOUT_COUNT};
}

char cell_character(const Page& page, uint16_t row, uint16_t column) {
    const uint16_t offset = static_cast<uint16_t>(page.start + (row * page.columns + column) * 2);
    const char character = static_cast<char>(dos::peek_byte(page.segment, offset));
    return character == '\0' ? ' ' : character;
}

// The length of the row without its trailing blanks.
uint16_t row_length(const Page& page, uint16_t row) {
    uint16_t length = page.columns;
    while (length > 0 && cell_character(page, row, length - 1) == ' ') --length;
    return length;
}

} // namespace

void com_main() {
    const Page page = active_page();
    uint16_t used = page.rows;
    while (used > 0 && row_length(page, used - 1) == 0) --used;
    if (page.columns <= MAX_COLUMNS) {
        for (uint16_t row = 0; row < used; ++row) {
            char line[MAX_COLUMNS + 2];
            const uint16_t length = row_length(page, row);
            for (uint16_t column = 0; column < length; ++column)
                line[column] = cell_character(page, row, column);
            line[length] = '\r';
            line[length + 1] = '\n';
            page::write_output(line, static_cast<uint16_t>(length + 2));
        }
    }
    page::end_program();
}
