#include "platform/dos/break_keys.h"

#include "platform/dos/far_access.h"
#include "platform/dos/interrupt_entries.h"
#include "platform/dos/interrupt_vectors.h"

#define CTRL_BREAK 0x1B
#define CTRL_C 0x23
#define CTRL_BREAK_ENTRY 0x0000
#define CTRL_C_CHARACTER 0x03

/* The BIOS keyboard buffer: a ring of words between the offsets held at 80h
   and 82h of the BIOS data area, read at the head (1Ah) and written at the
   tail (1Ch). An early XT BIOS keeps no bounds there (both 0): its ring is
   the one at 1Eh to 3Eh. */
#define BUFFER_HEAD 0x1A
#define BUFFER_TAIL 0x1C
#define BUFFER_START 0x80
#define BUFFER_END 0x82
#define XT_BUFFER_START 0x1E
#define XT_BUFFER_END 0x3E

static FarAddress saved_ctrl_break;

static bool is_break_keystroke(u16 keystroke) {
    return keystroke == CTRL_BREAK_ENTRY || (keystroke & 0xFF) == CTRL_C_CHARACTER;
}

static u16 next_in_ring(u16 at, u16 start, u16 end) {
    return at + 2 == end ? start : at + 2;
}

/* With interrupts off, so that no key comes in while the ring is rewritten. */
static void drop_break_keystrokes(void) {
    u16 flags = interrupts_off();
    u16 start = peek_word(BIOS_DATA_SEGMENT, BUFFER_START);
    u16 end = peek_word(BIOS_DATA_SEGMENT, BUFFER_END);
    u16 tail = peek_word(BIOS_DATA_SEGMENT, BUFFER_TAIL);
    u16 kept = peek_word(BIOS_DATA_SEGMENT, BUFFER_HEAD);
    u16 at;
    if (start == 0 || end == 0) {
        start = XT_BUFFER_START;
        end = XT_BUFFER_END;
    }
    for (at = kept; at != tail; at = next_in_ring(at, start, end)) {
        u16 keystroke = peek_word(BIOS_DATA_SEGMENT, at);
        if (is_break_keystroke(keystroke)) continue;
        poke_word(BIOS_DATA_SEGMENT, kept, keystroke);
        kept = next_in_ring(kept, start, end);
    }
    poke_word(BIOS_DATA_SEGMENT, BUFFER_TAIL, kept);
    interrupts_back(flags);
}

void take_break_keys(void) {
    FarAddress handler;
    own_address(dos_break_entry, &handler);
    get_vector(CTRL_BREAK, &saved_ctrl_break);
    set_vector(CTRL_BREAK, &handler);
    set_vector(CTRL_C, &handler);
}

void give_back_break_keys(void) {
    set_vector(CTRL_BREAK, &saved_ctrl_break);
    drop_break_keystrokes();
}
