#include "console.h"

namespace win32_console {

namespace {

// A standard handle that is a console, or the console opened by name.
HANDLE find(DWORD standard, const char* name) {
    const HANDLE handle = GetStdHandle(standard);
    DWORD mode = 0;
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode))
        return handle;
    const HANDLE opened =
        CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
    return opened == INVALID_HANDLE_VALUE ? nullptr : opened;
}

// Line input and echo would show typed keys; processed input makes Ctrl+C a
// signal; virtual-terminal input turns one key into a sequence of them.
constexpr DWORD VIRTUAL_TERMINAL_INPUT = 0x0200;
constexpr DWORD RUN_MODE_OFF =
    ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT | VIRTUAL_TERMINAL_INPUT;

DWORD saved_mode = 0;
bool mode_changed = false;
bool handler_set = false;

BOOL WINAPI swallow_break(DWORD event) {
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

} // namespace

HANDLE screen() {
    static const HANDLE handle = find(STD_OUTPUT_HANDLE, "CONOUT$");
    return handle;
}

HANDLE keyboard() {
    static const HANDLE handle = find(STD_INPUT_HANDLE, "CONIN$");
    return handle;
}

void enter_run_mode() {
    if (!handler_set) handler_set = SetConsoleCtrlHandler(swallow_break, TRUE) != 0;
    const HANDLE input = keyboard();
    if (mode_changed || input == nullptr || !GetConsoleMode(input, &saved_mode)) return;
    mode_changed = SetConsoleMode(input, saved_mode & ~RUN_MODE_OFF) != 0;
}

void restore() {
    if (mode_changed) SetConsoleMode(keyboard(), saved_mode);
    mode_changed = false;
    if (handler_set) SetConsoleCtrlHandler(swallow_break, FALSE);
    handler_set = false;
}

} // namespace win32_console
