/* The keyboard through the BIOS (interrupt 16h), with the enhanced
   functions where the BIOS reports an enhanced keyboard. */
#include "platform/dos/bios_calls.h"
#include "platform/dos/far_access.h"
#include "platform/platform.h"

#define KEYBOARD_FLAGS_BYTE 0x96
#define ENHANCED_KEYBOARD 0x10

static u16 enhanced(void) {
    return peek_byte(BIOS_DATA_SEGMENT, KEYBOARD_FLAGS_BYTE) & ENHANCED_KEYBOARD ? 0x1000 : 0;
}

bool pc_key_waiting(void) {
    return bios_key_waiting(enhanced() | 0x0100);
}

u16 pc_take_key(void) {
    return bios_take_key(enhanced());
}
