#include "command/command_line.h"
#include "speedtest/speed_test.h"

int main(int argc, char** argv) {
    if (answer_command_line(argc, argv)) return 0;
    run_speed_test();
}
