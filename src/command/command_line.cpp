#include "command/command_line.h"

#include <cstring>

namespace {

CommandLine complaint(Complaint kind, const char* argument) {
    CommandLine line;
    line.request = Request::usage_error;
    line.complaint = kind;
    line.argument = argument;
    return line;
}

// "--name" or "--name=value": an exact name, or the one name it abbreviates.
// (No name begins another, so an exact name is also the one it abbreviates;
// the exact match is kept for getopt_long's rule.)
CommandLine read_long_option(const char* argument) {
    const char* name = argument + 2;
    const std::size_t length = std::strcspn(name, "=");
    const LongOption* found = nullptr;
    int matches = 0;
    for (const LongOption& candidate : long_options) {
        if (std::strncmp(candidate.name, name, length) != 0) continue;
        found = &candidate;
        if (std::strlen(candidate.name) == length) {
            matches = 1;
            break;
        }
        ++matches;
    }
    if (matches == 0) return complaint(Complaint::unrecognized_option, argument);
    if (matches > 1) return complaint(Complaint::ambiguous_option, argument);
    if (name[length] == '=') {
        CommandLine line = complaint(Complaint::needless_argument, argument);
        line.option = found->name;
        return line;
    }
    CommandLine line;
    line.request = found->request;
    return line;
}

// "-hV...": the first letter decides, whatever follows it.
CommandLine read_short_options(const char* argument) {
    const char letter = argument[1];
    CommandLine line;
    if (letter == 'h') {
        line.request = Request::help;
    } else if (letter == 'V') {
        line.request = Request::version;
    } else {
        line = complaint(Complaint::invalid_option, argument);
        line.letter = letter;
    }
    return line;
}

} // namespace

CommandLine read_command_line(int argc, const char* const* argv) {
    const char* first_operand = nullptr;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        const bool is_option = !options_ended && argument[0] == '-' && argument[1] != '\0';
        if (!is_option) {
            if (first_operand == nullptr) first_operand = argument;
        } else if (std::strcmp(argument, "--") == 0) {
            options_ended = true;
        } else {
            return argument[1] == '-' ? read_long_option(argument) : read_short_options(argument);
        }
    }
    if (first_operand != nullptr) return complaint(Complaint::extra_operand, first_operand);
    return CommandLine{};
}
