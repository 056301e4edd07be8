// The services of the PC that the console and the failure trap use, shaped
// after the DOS (interrupt 21h) and BIOS (interrupts 10h and 16h) calls they
// stand for. One realisation per PC is linked in: posix/, dos/, win32/, and
// the simulated PC of the tests.
#pragma once

#include <cstdint>

namespace platform {

// --- DOS, interrupt 21h -----------------------------------------------------

struct DosVersion {
    uint8_t major; // 0 under DOS 1
    uint8_t minor; // 10 for version 2.10
};
DosVersion dos_version(); // function 30h

struct ClockTime {
    uint8_t hour;       // 0-23
    uint8_t minute;     // 0-59
    uint8_t second;     // 0-59
    uint8_t hundredths; // 0-99
};
ClockTime get_time(); // function 2Ch; read anew on every call

// Device information word (function 44h, subfunction 00h).
constexpr uint16_t DEVICE_IS_CONSOLE_INPUT = 0x0001;  // bit 0
constexpr uint16_t DEVICE_IS_CONSOLE_OUTPUT = 0x0002; // bit 1
constexpr uint16_t DEVICE_IS_NUL = 0x0004;            // bit 2
constexpr uint16_t DEVICE_IS_CHARACTER = 0x0080;      // bit 7
constexpr uint8_t STANDARD_INPUT = 0;
constexpr uint8_t STANDARD_OUTPUT = 1;
uint16_t device_info(uint8_t handle); // a handle that is not open reads as a file (0)

// The console: a character device that is the standard input or output device.
inline bool is_console_device(uint16_t info) {
    return (info & DEVICE_IS_CHARACTER) &&
           (info & (DEVICE_IS_CONSOLE_INPUT | DEVICE_IS_CONSOLE_OUTPUT));
}

enum class IoStatus : uint8_t {
    done,         // the call completed, perhaps only in part
    end_of_input, // a read found no byte left
    device_error, // the system reported a device error (the critical-error path on DOS)
};

IoStatus read_input_byte(uint8_t& byte);                  // function 3Fh, handle 0, one byte
IoStatus write_output(const char* bytes, uint16_t count); // function 40h, handle 1
IoStatus direct_console_output(char character);           // function 06h

uint8_t get_break_checking();              // function 33h, subfunction 00h
void set_break_checking(uint8_t checking); // function 33h, subfunction 01h

// Interrupts 00h (divide error), 04h (overflow) and the system's other fault
// signals: saved and pointed at on_fault, which never returns. The
// critical-error call (24h) is answered inside the realisation, which turns
// it into IoStatus::device_error for the call that met it. On DOS the
// Ctrl+Break and Ctrl+C interrupts (1Bh, 23h) are taken too, so that
// neither reaches DOS or the next program.
void take_fault_handlers(void (*on_fault)());
void restore_fault_handlers();

[[noreturn]] void terminate(uint8_t exit_code); // function 4Ch
[[noreturn]] void terminate_dos1();             // interrupt 20h

// --- BIOS video, interrupt 10h, and the text buffer --------------------------
// Rows and columns count from 0, as the BIOS counts them.

struct VideoMode {
    uint8_t columns; // function 0Fh
    uint8_t rows;    // 25 in the standard text modes
    uint8_t page;    // active display page
};
VideoMode video_mode();

struct CursorPosition {
    uint8_t row;
    uint8_t column;
};
CursorPosition cursor_position();                // function 03h
void set_cursor(uint8_t row, uint8_t column);    // function 02h, and the BIOS cursor word
void scroll_up(uint8_t lines, uint8_t attribute, // function 06h; 0 lines clears
               uint8_t top, uint8_t left, uint8_t bottom, uint8_t right);
void write_char_repeat(char character, uint8_t attribute,
                       uint16_t count); // function 09h, at the cursor
void put_cell(uint8_t row, uint8_t column, char character,
              uint8_t attribute); // direct buffer write

// A screen that can change size under the program (a terminal window) is
// looked at here before each output: true when its size changed since the
// last look; video_mode and cursor_position then tell the screen as it is.
// A PC's text screen never changes under the program: false.
bool screen_resized();

// --- BIOS keyboard, interrupt 16h -------------------------------------------

bool key_waiting();  // function 01h (11h): a keystroke waits; it is not removed
uint16_t take_key(); // function 00h (10h): scan code in the high byte, character code in the low

} // namespace platform
