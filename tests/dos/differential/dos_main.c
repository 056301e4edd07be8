/* A differential program's 8086 build: its lines on standard output, then
   exit code 0. */
#include "lines.h"
#include "platform/dos/com_entry.h"
#include "platform/dos/dos_calls.h"

void write_out(const char* bytes, u16 length) {
    dos_write(bytes, length);
}

void end_lines(void) {
    flush_lines();
    pc_terminate((u8)0);
}

void com_main(void) {
    write_lines();
    end_lines();
}
