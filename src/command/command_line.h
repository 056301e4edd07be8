// What a command line asks of speedtst on POSIX and Windows, read as GNU
// getopt_long reads "-h, --help, -V, --version": options and operands in any
// order, short options bundled (-hV), a long option by any unambiguous
// abbreviation (--he), "--" ending the options. The first option decides;
// an operand is an error only once every option has been read. The DOS
// program takes no arguments.
#pragma once

enum class Request { run, help, version, usage_error };

enum class Complaint {
    none,
    unrecognized_option, // "--name" or "--name=value" names no option
    invalid_option,      // a letter of "-..." is no option
    needless_argument,   // "--help=..." or "--version=..."
    ambiguous_option,    // "--=..." starts every long option's name
    extra_operand,
};

struct CommandLine {
    Request request = Request::run;
    Complaint complaint = Complaint::none;
    const char* argument = nullptr; // the argument complained of, whole
    const char* option = nullptr;   // the long option's name, for needless_argument
    char letter = 0;                // for invalid_option
};

CommandLine read_command_line(int argc, const char* const* argv);

struct LongOption {
    const char* name;
    Request request;
};

// In the order an ambiguity lists them.
inline constexpr LongOption long_options[] = {{"help", Request::help},
                                              {"version", Request::version}};
