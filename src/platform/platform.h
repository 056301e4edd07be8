/* The services of the PC that the console and the failure trap use, shaped
   after the DOS (interrupt 21h) and BIOS (interrupts 10h and 16h) calls they
   stand for, and the PC's Single arithmetic. One realisation per PC is
   linked in: posix/, dos/, win32/, and the simulated PC of the tests. */
#ifndef PLATFORM_PLATFORM_H
#define PLATFORM_PLATFORM_H

#include "platform/pc_types.h"

/* --- DOS, interrupt 21h ---------------------------------------------------- */

typedef struct DosVersion {
    u8 major; /* 0 under DOS 1 */
    u8 minor; /* 10 for version 2.10 */
} DosVersion;
DosVersion pc_dos_version(void); /* function 30h */

typedef struct ClockTime {
    u8 hour;       /* 0-23 */
    u8 minute;     /* 0-59 */
    u8 second;     /* 0-59 */
    u8 hundredths; /* 0-99 */
} ClockTime;
ClockTime pc_get_time(void); /* function 2Ch; read anew on every call */

/* Device information word (function 44h, subfunction 00h). */
#define PC_DEVICE_IS_CONSOLE_INPUT 0x0001  /* bit 0 */
#define PC_DEVICE_IS_CONSOLE_OUTPUT 0x0002 /* bit 1 */
#define PC_DEVICE_IS_NUL 0x0004            /* bit 2 */
#define PC_DEVICE_IS_CHARACTER 0x0080      /* bit 7 */
#define PC_STANDARD_INPUT 0
#define PC_STANDARD_OUTPUT 1
u16 pc_device_info(u8 handle); /* a handle that is not open reads as a file (0) */

typedef enum IoStatus {
    IO_DONE,         /* the call completed, perhaps only in part */
    IO_END_OF_INPUT, /* a read found no byte left */
    IO_DEVICE_ERROR  /* the system reported a device error (the critical-error path on DOS) */
} IoStatus;

IoStatus pc_read_input_byte(u8* byte);                  /* function 3Fh, handle 0, one byte */
IoStatus pc_write_output(const char* bytes, u16 count); /* function 40h, handle 1 */
IoStatus pc_direct_console_output(char character);      /* function 06h */

u8 pc_get_break_checking(void);          /* function 33h, subfunction 00h */
void pc_set_break_checking(u8 checking); /* function 33h, subfunction 01h */

/* Interrupts 00h (divide error), 04h (overflow) and the system's other fault
   signals: saved and pointed at on_fault, which never returns. The
   critical-error call (24h) is answered inside the realisation, which turns
   it into IO_DEVICE_ERROR for the call that met it. On DOS the Ctrl+Break
   and Ctrl+C interrupts (1Bh, 23h) are taken too, so that neither reaches
   DOS or the next program. */
void pc_take_fault_handlers(void (*on_fault)(void));
void pc_restore_fault_handlers(void);

NORETURN void pc_terminate(u8 exit_code); /* function 4Ch */
NORETURN void pc_terminate_dos1(void);    /* interrupt 20h */

/* --- BIOS video, interrupt 10h, and the text buffer --------------------------
   Rows and columns count from 0, as the BIOS counts them. */

typedef struct VideoMode {
    u8 columns; /* function 0Fh */
    u8 rows;    /* 25 in the standard text modes */
    u8 page;    /* active display page */
} VideoMode;
VideoMode pc_video_mode(void);

typedef struct CursorPosition {
    u8 row;
    u8 column;
} CursorPosition;
CursorPosition pc_cursor_position(void);  /* function 03h */
void pc_set_cursor(u8 row, u8 column);    /* function 02h, and the BIOS cursor word */
void pc_scroll_up(u8 lines, u8 attribute, /* function 06h; 0 lines clears */
                  u8 top, u8 left, u8 bottom, u8 right);
void pc_write_char_repeat(char character, u8 attribute,
                          u16 count);                              /* function 09h, at the cursor */
void pc_put_cell(u8 row, u8 column, char character, u8 attribute); /* direct buffer write */

/* A screen that can change size under the program (a terminal window) is
   looked at here before each output: true when its size changed since the
   last look; pc_video_mode and pc_cursor_position then tell the screen as it
   is. A PC's text screen never changes under the program: false. */
bool pc_screen_resized(void);

/* --- BIOS keyboard, interrupt 16h ------------------------------------------- */

bool pc_key_waiting(void); /* function 01h (11h): a keystroke waits; it is not removed */
u16 pc_take_key(
    void); /* function 00h (10h): scan code in the high byte, character code in the low */

/* --- Single arithmetic ---------------------------------------------------------
   Each result is the Single of the exact result rounded once, to nearest,
   ties to even, whatever it is: an infinity, a NaN, a subnormal. A PC does
   it with its coprocessor or without one; the bits are the same. */

Single pc_single_add(Single a, Single b);
Single pc_single_divide(Single dividend, Single divisor);

#endif
