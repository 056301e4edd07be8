/* A differential program's 8086 build: the start-up code's call of the
   speed test writes the program's lines, then ends with exit code 0. */
#include "lines.h"
#include "platform/platform.h"
#include "speedtest/speed_test.h"

void end_lines(void) {
    flush_lines();
    pc_terminate((u8)0);
}

void run_speed_test(void) {
    write_lines();
    end_lines();
}
