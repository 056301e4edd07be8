#include "command/command_answer.h"

#include "command/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const char usage[] =
    "Usage: speedtst [OPTION]\n"
    "Tell how fast the computer is.\n"
    "\n"
    "Clears the screen, counts for four seconds how often the time of day can be\n"
    "read as text and found unchanged within a second, prints each count, their\n"
    "average and a speed rating. A run takes about eight seconds; keys pressed\n"
    "meanwhile are taken and discarded, and Ctrl+C does not stop it.\n"
    "\n"
    "  -h, --help     display this help and exit\n"
    "  -V, --version  output version information and exit\n"
    "\n"
    "With standard output redirected (speedtst >run.txt) the lines go to the file\n"
    "as plain text, each ended by CR LF. With standard input redirected, each key\n"
    "poll reads one byte of it, and its end ends the run.\n"
    "Over ssh, give it a terminal (ssh -t host speedtst) or input that never\n"
    "ends (ssh host 'speedtst </dev/zero'); without either it waits for ever.\n"
    "\n"
    "Exit status: 0 after a run, 1 if this text cannot be written, 2 for a wrong\n"
    "option or an operand.\n";

// Where the licence's text is beside the program: the Windows zip has
// LICENSE, the Debian package and cmake --install the copyright file.
#ifdef _WIN32
#define SPEEDTEST_LICENCE_PLACE "see the file LICENSE beside speedtst.exe, or in its source.\n"
#else
#define SPEEDTEST_LICENCE_PLACE                                                                    \
    "see /usr/share/doc/speedtst/copyright from its package, the same\n"                           \
    "file under the prefix of another install, or LICENSE in its source.\n"
#endif

const char version[] = "speedtst " SPEEDTEST_VERSION "\n"
                       "Copyright (C) 2026 the speedtest developers\n"
                       "License MIT: " SPEEDTEST_LICENCE_PLACE
                       "This is free software: you are free to change and redistribute it.\n"
                       "There is NO WARRANTY, to the extent permitted by law.\n";

int write_answer(const char* text) {
    if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0) return 0;
    std::fprintf(stderr, "speedtst: write error: %s\n", std::strerror(errno));
    return 1;
}

void complain(const CommandLine& line) {
    switch (line.complaint) {
    case Complaint::unrecognized_option:
        std::fprintf(stderr, "speedtst: unrecognized option '%s'\n", line.argument);
        break;
    case Complaint::invalid_option:
        std::fprintf(stderr, "speedtst: invalid option -- '%c'\n", line.letter);
        break;
    case Complaint::needless_argument:
        std::fprintf(stderr, "speedtst: option '--%s' doesn't allow an argument\n", line.option);
        break;
    case Complaint::ambiguous_option:
        std::fprintf(stderr, "speedtst: option '%s' is ambiguous; possibilities:", line.argument);
        // Only "--=..." is ambiguous here, and it begins every name.
        for (const LongOption& option : long_options) std::fprintf(stderr, " '--%s'", option.name);
        std::fputc('\n', stderr);
        break;
    case Complaint::extra_operand:
        std::fprintf(stderr, "speedtst: extra operand '%s'\n", line.argument);
        break;
    case Complaint::none:
        break;
    }
    std::fputs("Try 'speedtst --help' for more information.\n", stderr);
}

} // namespace

std::optional<int> answer_command_line(int argc, const char* const* argv) {
    const CommandLine line = read_command_line(argc, argv);
    switch (line.request) {
    case Request::help:
        return write_answer(usage);
    case Request::version:
        return write_answer(version);
    case Request::usage_error:
        complain(line);
        return 2;
    case Request::run:
        break;
    }
    return std::nullopt;
}
