/* The text screen: BIOS video services (interrupt 10h) and direct writes to
   the text buffer. */
#include "platform/dos/bios_calls.h"
#include "platform/dos/far_access.h"
#include "platform/platform.h"

#define VIDEO_MODE_BYTE 0x49
#define COLUMNS_WORD 0x4A
#define PAGE_START_WORD 0x4E /* offset of the active page in the text buffer */
#define ACTIVE_PAGE_BYTE 0x62
#define LAST_ROW_BYTE 0x84 /* kept by an EGA or VGA BIOS */
#define MONOCHROME_MODE 7
#define COLOUR_TEXT_SEGMENT 0xB800
#define MONOCHROME_TEXT_SEGMENT 0xB000
#define STANDARD_ROWS 25

static u8 active_page(void) {
    return peek_byte(BIOS_DATA_SEGMENT, ACTIVE_PAGE_BYTE);
}

static bool monochrome(void) {
    return peek_byte(BIOS_DATA_SEGMENT, VIDEO_MODE_BYTE) == MONOCHROME_MODE;
}

/* An EGA or a VGA answers the request for its information (function 12h,
   BL = 10h); a CGA or MDA BIOS leaves BL as it was. The BIOS data area
   cannot tell: what an older adapter leaves there is not to be trusted. */
static bool ega_or_better(void) {
    static bool known;
    static bool answered;
    if (!known) {
        video_call(0x1200, 0x0010, 0, 0);
        answered = (u8)video_bx != 0x10;
        known = true;
    }
    return answered;
}

/* Only the CGA shows snow when its buffer is written outside the retrace. */
static bool cga(void) {
    return !ega_or_better() && !monochrome();
}

bool pc_screen_resized(void) {
    return false;
}

VideoMode pc_video_mode(void) {
    VideoMode mode;
    mode.columns = (u8)(video_call(0x0F00, 0, 0, 0) >> 8);
    mode.page = (u8)(video_bx >> 8);
    mode.rows =
        ega_or_better() ? (u8)(peek_byte(BIOS_DATA_SEGMENT, LAST_ROW_BYTE) + 1) : STANDARD_ROWS;
    return mode;
}

CursorPosition pc_cursor_position(void) {
    CursorPosition position;
    video_call(0x0300, (u16)active_page() << 8, 0, 0);
    position.row = (u8)(video_dx >> 8);
    position.column = (u8)video_dx;
    return position;
}

/* The BIOS keeps the page's cursor word in its data area in step. */
void pc_set_cursor(u8 row, u8 column) {
    video_call(0x0200, (u16)active_page() << 8, 0, (u16)row << 8 | column);
}

void pc_scroll_up(u8 lines, u8 attribute, u8 top, u8 left, u8 bottom, u8 right) {
    video_call(0x0600 | lines, (u16)attribute << 8, (u16)top << 8 | left, (u16)bottom << 8 | right);
}

void pc_write_char_repeat(char character, u8 attribute, u16 count) {
    video_call(0x0900 | (u8)character, (u16)active_page() << 8 | attribute, count, 0);
}

/* Two bytes a cell, the character and then its attribute, from the start of
   the active page. */
void pc_put_cell(u8 row, u8 column, char character, u8 attribute) {
    u16 columns = peek_word(BIOS_DATA_SEGMENT, COLUMNS_WORD);
    u16 offset = peek_word(BIOS_DATA_SEGMENT, PAGE_START_WORD) + (row * columns + column) * 2;
    u16 cell = (u16)attribute << 8 | (u8)character;
    if (cga())
        write_cell_in_retrace(offset, cell);
    else
        write_cell(monochrome() ? MONOCHROME_TEXT_SEGMENT : COLOUR_TEXT_SEGMENT, offset, cell);
}
