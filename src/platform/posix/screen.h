// The terminal's screen, shared with the keyboard and the standard handles.
#pragma once

namespace posix_screen {

// What the screen has gathered since the last update goes out in one write.
// Called before the run looks at its keys or may wait, so that every line
// shows as soon as it is complete.
void update();

} // namespace posix_screen
