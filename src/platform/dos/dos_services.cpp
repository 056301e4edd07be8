// The DOS services of the PC contract: interrupt 21h, and interrupt 20h
// under DOS 1.
#include <cstdint>

#include "platform/dos/critical_error.h"
#include "platform/platform.h"

static uint16_t offset_of(const void* object) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(object));
}

DosVersion pc_dos_version() {
    uint16_t ax = 0x3000; // AL = 0: BH holds the OEM number
    asm volatile("int $0x21" : "+a"(ax) : : "bx", "cx", "cc");
    return DosVersion{static_cast<uint8_t>(ax), static_cast<uint8_t>(ax >> 8)};
}

uint16_t pc_device_info(uint8_t handle) {
    uint16_t ax = 0x4400;
    uint16_t dx;
    bool failed;
    asm volatile("int $0x21" : "+a"(ax), "=d"(dx), "=@ccc"(failed) : "b"(uint16_t{handle}));
    return failed ? 0 : dx;
}

// A read that DOS refuses, through the critical-error call or at once (a
// closed handle), is a device error; a read of no byte is the end of input.
IoStatus pc_read_input_byte(uint8_t* byte) {
    uint8_t received = 0;
    uint16_t ax = 0x3F00;
    bool failed;
    dos::forget_critical_error();
    asm volatile("int $0x21"
                 : "+a"(ax), "=@ccc"(failed)
                 : "b"(uint16_t{PC_STANDARD_INPUT}), "c"(uint16_t{1}), "d"(offset_of(&received))
                 : "memory");
    if (failed || dos::critical_error_met()) return IO_DEVICE_ERROR;
    if (ax == 0) return IO_END_OF_INPUT;
    *byte = received;
    return IO_DONE;
}

// A write that DOS completes in part, or refuses without a critical error
// (a full disk), is done as far as the program is concerned.
IoStatus pc_write_output(const char* bytes, uint16_t count) {
    uint16_t ax = 0x4000;
    dos::forget_critical_error();
    asm volatile("int $0x21"
                 : "+a"(ax)
                 : "b"(uint16_t{PC_STANDARD_OUTPUT}), "c"(count), "d"(offset_of(bytes))
                 : "memory", "cc");
    return dos::critical_error_met() ? IO_DEVICE_ERROR : IO_DONE;
}

IoStatus pc_direct_console_output(char character) {
    uint16_t ax = 0x0600;
    dos::forget_critical_error();
    asm volatile("int $0x21" : "+a"(ax) : "d"(uint16_t{static_cast<uint8_t>(character)}) : "cc");
    return dos::critical_error_met() ? IO_DEVICE_ERROR : IO_DONE;
}

uint8_t pc_get_break_checking() {
    uint16_t ax = 0x3300;
    uint16_t dx;
    asm volatile("int $0x21" : "+a"(ax), "=d"(dx) : : "cc");
    return static_cast<uint8_t>(dx);
}

void pc_set_break_checking(uint8_t checking) {
    uint16_t ax = 0x3301;
    asm volatile("int $0x21" : "+a"(ax) : "d"(uint16_t{checking}) : "cc");
}

void pc_terminate(uint8_t exit_code) {
    asm volatile("int $0x21" : : "a"(uint16_t(0x4C00 | exit_code)));
    __builtin_unreachable();
}

// A .COM program's CS is its PSP, as interrupt 20h requires.
void pc_terminate_dos1() {
    asm volatile("int $0x20");
    __builtin_unreachable();
}
