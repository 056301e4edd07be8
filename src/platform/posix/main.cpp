#include "command/command_answer.h"
#include "speedtest/speed_test.h"

int main(int argc, char** argv) {
    if (const auto exit_code = answer_command_line(argc, argv)) return *exit_code;
    run_speed_test();
}
