// The Windows console that plays the PC's screen and keyboard, shared by the
// Win32 realisation's files.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace win32_console {

// The screen buffer drawn on: standard output when it is a console, else
// the process's console (CONOUT$); nullptr when the process has none.
HANDLE screen();

// The console input buffer: standard input when it is a console, else the
// process's console (CONIN$); nullptr when the process has none.
HANDLE keyboard();

// Keys raw, unechoed, Ctrl+C a key and break events swallowed; and back as
// found. Restoring is safe to repeat.
void enter_run_mode();
void restore();

} // namespace win32_console
