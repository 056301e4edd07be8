// The two options a command answers on POSIX and Windows: --help and
// --version. Any other argument is ignored, as on DOS, which takes none.
#pragma once

// Writes the usage or the version to standard output and returns true when
// the first argument asks for it; the caller then ends with exit code 0.
bool answer_command_line(int argc, const char* const* argv);
