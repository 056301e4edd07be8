// The answers speedtst gives on POSIX and Windows before any run: the usage
// or the version on standard output, a wrong argument on standard error.
#pragma once

#include <optional>

// The exit code to end with, or none when the command line asks for a run:
// 0 once the usage or the version is written, 1 when it cannot be written
// (a full disk, a closed output), 2 for a wrong argument.
std::optional<int> answer_command_line(int argc, const char* const* argv);
