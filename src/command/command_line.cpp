#include "command/command_line.h"

#include <cstdio>
#include <cstring>

namespace {

const char usage[] =
    "Usage: speedtst [--help | --version]\n"
    "Tell how fast the computer is.\n"
    "\n"
    "Clears the screen, counts for four seconds how often the time of day can be\n"
    "read as text and found unchanged within a second, prints each count, their\n"
    "average and a speed rating. A run takes about eight seconds; keys pressed\n"
    "meanwhile are taken and discarded.\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "Any other argument is ignored.\n"
    "\n"
    "With standard output redirected (speedtst >run.txt) the lines go to the file\n"
    "as plain text. With standard input redirected, each key poll reads one byte\n"
    "of it, and its end ends the run.\n"
    "Over ssh, give it a terminal (ssh -t host speedtst) or input that never\n"
    "ends (ssh host 'speedtst </dev/zero'); without either it waits for ever.\n";

const char version[] = "speedtst " SPEEDTEST_VERSION "\n";

bool is(const char* argument, const char* option) {
    return std::strcmp(argument, option) == 0;
}

} // namespace

bool answer_command_line(int argc, const char* const* argv) {
    if (argc < 2) return false;
    const char* answer = is(argv[1], "--help")      ? usage
                         : is(argv[1], "--version") ? version
                                                    : nullptr;
    if (answer == nullptr) return false;
    std::fputs(answer, stdout);
    std::fflush(stdout);
    return true;
}
