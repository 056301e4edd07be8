// SCRNTEXT.COM: the rows of the active text page on standard output, each
// without its trailing blanks and ended by CR LF, down to the last row that
// holds anything but blanks.
#include <cstdint>

#include "platform/dos/com_start.h"
#include "platform/dos/far_memory.h"
#include "standard_output.h"

namespace {

constexpr uint16_t COLUMNS_WORD = 0x4A;
constexpr uint16_t PAGE_START_WORD = 0x4E;
constexpr uint16_t LAST_ROW_BYTE = 0x84; // kept by an EGA or VGA BIOS, as the web page's is
constexpr uint16_t TEXT_SEGMENT = 0xB800;
constexpr uint16_t MAX_COLUMNS = 132;

char cell_character(uint16_t page_start, uint16_t columns, uint16_t row, uint16_t column) {
    const uint16_t offset = static_cast<uint16_t>(page_start + (row * columns + column) * 2);
    return static_cast<char>(dos::peek_byte(TEXT_SEGMENT, offset));
}

// The length of the row without its trailing blanks.
uint16_t row_length(uint16_t page_start, uint16_t columns, uint16_t row) {
    uint16_t length = columns;
    while (length > 0 && cell_character(page_start, columns, row, length - 1) == ' ') --length;
    return length;
}

} // namespace

void com_main() {
    const uint16_t columns = dos::peek_word(dos::BIOS_DATA_SEGMENT, COLUMNS_WORD);
    const uint16_t page_start = dos::peek_word(dos::BIOS_DATA_SEGMENT, PAGE_START_WORD);
    const uint16_t rows =
        static_cast<uint16_t>(dos::peek_byte(dos::BIOS_DATA_SEGMENT, LAST_ROW_BYTE) + 1);
    uint16_t used = rows;
    while (used > 0 && row_length(page_start, columns, used - 1) == 0) --used;
    if (columns <= MAX_COLUMNS) {
        for (uint16_t row = 0; row < used; ++row) {
            char line[MAX_COLUMNS + 2];
            const uint16_t length = row_length(page_start, columns, row);
            for (uint16_t column = 0; column < length; ++column)
                line[column] = cell_character(page_start, columns, row, column);
            line[length] = '\r';
            line[length + 1] = '\n';
            page::write_output(line, static_cast<uint16_t>(length + 2));
        }
    }
    page::end_program();
}
