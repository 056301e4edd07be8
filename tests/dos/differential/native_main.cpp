// A differential program's native build: its lines on standard output.
// The PC's pc_terminate is the end of the process.
#include <cstdio>
#include <cstdlib>

#include "lines.h"
#include "platform/platform.h"

void write_out(const char* bytes, u16 length) {
    std::fwrite(bytes, 1, length, stdout);
}

void pc_terminate(u8 exit_code) {
    std::exit(std::fflush(stdout) == 0 ? exit_code : 1);
}

void end_lines() {
    flush_lines();
    pc_terminate(0);
}

int main() {
    write_lines();
    end_lines();
}
