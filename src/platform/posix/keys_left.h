// The keys still on the terminal when it goes back to the shell.
#pragma once

#include <termios.h>

namespace posix_keys_left {

// Drops from the terminal's input the bytes that the shell would take as
// its end of file or its signal keys (those of the settings put back), and
// leaves every other byte there in order (where the system lets input be
// put back). Called while the run's settings are on the terminal, from a
// handler too.
void drop_shell_controls(int fd, const termios& put_back);

} // namespace posix_keys_left
