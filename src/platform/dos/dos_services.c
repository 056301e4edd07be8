/* The DOS services of the PC contract: interrupt 21h, and interrupt 20h
   under DOS 1. */
#include "platform/dos/critical_error.h"
#include "platform/dos/dos_calls.h"
#include "platform/platform.h"

DosVersion pc_dos_version(void) {
    DosVersion version;
    u16 word = dos_version_word();
    version.major = (u8)word;
    version.minor = (u8)(word >> 8);
    return version;
}

/* A read that DOS refuses, through the critical-error call or at once (a
   closed handle), is a device error; a read of no byte is the end of input. */
IoStatus pc_read_input_byte(u8* byte) {
    u8 received = 0;
    u16 count;
    critical_error_seen = 0;
    count = dos_read(&received);
    if (count == 0xFFFF || critical_error_seen) return IO_DEVICE_ERROR;
    if (count == 0) return IO_END_OF_INPUT;
    *byte = received;
    return IO_DONE;
}

/* A write that DOS completes in part, or refuses without a critical error
   (a full disk), is done as far as the program is concerned. */
IoStatus pc_write_output(const char* bytes, u16 count) {
    critical_error_seen = 0;
    dos_write(bytes, count);
    return critical_error_seen ? IO_DEVICE_ERROR : IO_DONE;
}

IoStatus pc_direct_console_output(char character) {
    critical_error_seen = 0;
    dos_direct_output(character);
    return critical_error_seen ? IO_DEVICE_ERROR : IO_DONE;
}
