// The terminal's keyboard, shared with the end of the run.
#pragma once

namespace posix_keyboard {

// Reads the rest of a key already begun, waiting for it as long as a key's
// bytes may pause, so that no part of a key is left for whatever reads the
// terminal next.
void take_whole_key();

} // namespace posix_keyboard
