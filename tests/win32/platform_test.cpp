// The Win32 PC services on their own, under Wine or Windows: each case sets
// up the standard handles or the console itself and compares what the
// service reports. The console cases run in a child process that has a
// console of its own, without a window.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/platform.h"

namespace {

FILE* report = stdout;
int failures = 0;

void check(bool passed, const std::string& what) {
    std::fprintf(report, "%s %s\n", passed ? "ok  " : "FAIL", what.c_str());
    if (!passed) ++failures;
}

std::string hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

const char* name_of(IoStatus status) {
    switch (status) {
    case IO_DONE:
        return "done";
    case IO_END_OF_INPUT:
        return "end_of_input";
    case IO_DEVICE_ERROR:
        return "device_error";
    }
    return "?";
}

std::string temp_path(const char* name) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + "speedtest-" + std::to_string(GetCurrentProcessId()) + "-" + name;
}

HANDLE open_device(const char* name, DWORD access) {
    return CreateFileA(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                       nullptr);
}

// A file of the test's own, gone once its handle is closed.
HANDLE temp_file(const char* name, DWORD access) {
    return CreateFileA(temp_path(name).c_str(), access, 0, nullptr, CREATE_ALWAYS,
                       FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

HANDLE file_holding(const char* name, const std::string& bytes) {
    const HANDLE file = temp_file(name, GENERIC_READ | GENERIC_WRITE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    return file;
}

std::string file_content(HANDLE file) {
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    std::string content(256, '\0');
    DWORD got = 0;
    ReadFile(file, content.data(), static_cast<DWORD>(content.size()), &got, nullptr);
    content.resize(got);
    return content;
}

struct Pipe {
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
};

Pipe pipe_holding(const std::string& bytes, bool writer_closed) {
    Pipe pipe;
    CreatePipe(&pipe.read_end, &pipe.write_end, nullptr, 0);
    DWORD written = 0;
    if (!bytes.empty())
        WriteFile(pipe.write_end, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                  nullptr);
    if (writer_closed) CloseHandle(pipe.write_end);
    return pipe;
}

// --- without a console -------------------------------------------------------

void device_information() {
    const Pipe pipe = pipe_holding("", false);
    const struct {
        const char* name;
        HANDLE handle;
        uint16_t info;
    } cases[] = {
        {"a file", file_holding("info", "x"), 0},
        {"a pipe", pipe.read_end, 0},
        {"the NUL device", open_device("NUL", GENERIC_READ | GENERIC_WRITE),
         PC_DEVICE_IS_CHARACTER | PC_DEVICE_IS_NUL},
        {"no handle", INVALID_HANDLE_VALUE, 0},
    };
    for (const auto& c : cases) {
        SetStdHandle(STD_INPUT_HANDLE, c.handle);
        SetStdHandle(STD_OUTPUT_HANDLE, c.handle);
        check(pc_device_info(PC_STANDARD_INPUT) == c.info,
              std::string("device information of standard input as ") + c.name + ": " +
                  hex(pc_device_info(PC_STANDARD_INPUT)));
        check(pc_device_info(PC_STANDARD_OUTPUT) == c.info,
              std::string("device information of standard output as ") + c.name + ": " +
                  hex(pc_device_info(PC_STANDARD_OUTPUT)));
    }
    check(pc_device_info(2) == 0, "a handle number that is not 0 or 1 reads as a file");
}

// Each byte once, in order, whatever its value; then the end, every time after.
void reading_standard_input() {
    const std::string bytes("a\0\x1a\r\n", 5);
    const struct {
        const char* name;
        HANDLE handle;
        std::string bytes;
        IoStatus last;
    } cases[] = {
        {"an empty file", file_holding("empty", ""), "", IO_END_OF_INPUT},
        {"a file of bytes", file_holding("bytes", bytes), bytes, IO_END_OF_INPUT},
        {"a pipe whose writer has closed", pipe_holding(bytes, true).read_end, bytes,
         IO_END_OF_INPUT},
        {"the NUL device", open_device("NUL", GENERIC_READ), "", IO_END_OF_INPUT},
        {"a file open for writing only", temp_file("write-only", GENERIC_WRITE), "",
         IO_DEVICE_ERROR},
        {"no handle", INVALID_HANDLE_VALUE, "", IO_DEVICE_ERROR},
    };
    for (const auto& c : cases) {
        SetStdHandle(STD_INPUT_HANDLE, c.handle);
        std::string got;
        uint8_t byte = 0;
        IoStatus status = IO_DONE;
        while (got.size() <= c.bytes.size() && (status = pc_read_input_byte(&byte)) == IO_DONE)
            got.push_back(static_cast<char>(byte));
        check(got == c.bytes && status == c.last, std::string("standard input from ") + c.name +
                                                      ": " + std::to_string(got.size()) +
                                                      " bytes, then " + name_of(status));
        check(pc_read_input_byte(&byte) == c.last,
              std::string("standard input from ") + c.name + " stays at its end");
        CloseHandle(c.handle);
    }
}

// A full disk is output completed in part; a pipe nobody reads is a device error.
void writing_standard_output() {
    const HANDLE file = file_holding("output", "");
    const HANDLE full_disk = open_device("Z:\\dev\\full", GENERIC_WRITE); // Linux's, under Wine
    const Pipe unread = pipe_holding("", false);
    CloseHandle(unread.read_end);
    const struct {
        const char* name;
        HANDLE handle;
        IoStatus status;
    } cases[] = {
        {"a file", file, IO_DONE},
        {"the NUL device", open_device("NUL", GENERIC_WRITE), IO_DONE},
        {"a full disk", full_disk, IO_DONE},
        {"a pipe whose reader has closed", unread.write_end, IO_DEVICE_ERROR},
        {"a file open for reading only", temp_file("read-only", GENERIC_READ), IO_DEVICE_ERROR},
        {"no handle", INVALID_HANDLE_VALUE, IO_DEVICE_ERROR},
    };
    for (const auto& c : cases) {
        if (c.handle == full_disk && full_disk == INVALID_HANDLE_VALUE) {
            std::fprintf(report, "skip standard output to a full disk: no such device here\n");
            continue;
        }
        SetStdHandle(STD_OUTPUT_HANDLE, c.handle);
        const IoStatus status = pc_write_output(" 133 \r\n", 7);
        check(status == c.status,
              std::string("standard output to ") + c.name + ": " + name_of(status));
    }
    SetStdHandle(STD_OUTPUT_HANDLE, file);
    check(pc_direct_console_output('\a') == IO_DONE, "the bell to a file");
    check(file_content(file) == " 133 \r\n\a", "a file receives the bytes, the bell as 07h");
    for (const auto& c : cases)
        if (c.handle != file) CloseHandle(c.handle);
    CloseHandle(file);
}

int centiseconds(const SYSTEMTIME& t) {
    return ((t.wHour * 60 + t.wMinute) * 60 + t.wSecond) * 100 + t.wMilliseconds / 10;
}

void time_of_day() {
    for (int i = 0; i < 3; ++i) {
        SYSTEMTIME before{}, after{};
        GetLocalTime(&before);
        const ClockTime now = pc_get_time();
        GetLocalTime(&after);
        if (centiseconds(after) < centiseconds(before)) continue; // midnight passed
        const int read = ((now.hour * 60 + now.minute) * 60 + now.second) * 100 + now.hundredths;
        check(now.hundredths <= 99 && centiseconds(before) <= read && read <= centiseconds(after),
              "the time of day lies between two readings of the local clock");
        Sleep(7);
    }
    const DosVersion version = pc_dos_version();
    check(version.major > 2 || (version.major == 2 && version.minor >= 10),
          "the DOS version passes the start-up check");
}

// Without a console the screen is 80 columns of nothing and no key waits.
void no_console() {
    const VideoMode mode = pc_video_mode();
    check(mode.columns == 80 && mode.rows == 25, "with no console the screen is 80x25");
    pc_put_cell(0, 0, 'x', 7);
    pc_scroll_up(1, 7, 0, 0, 23, 79);
    check(!pc_key_waiting(), "with no console no key waits");
}

LONG WINAPI some_filter(EXCEPTION_POINTERS*) {
    return EXCEPTION_CONTINUE_SEARCH;
}

void fault_setup() {
    const LPTOP_LEVEL_EXCEPTION_FILTER found = SetUnhandledExceptionFilter(some_filter);
    pc_take_fault_handlers([] {});
    check(SetUnhandledExceptionFilter(some_filter) != some_filter,
          "taking the fault handlers replaces the exception filter");
    pc_take_fault_handlers([] {});
    pc_restore_fault_handlers();
    check(SetUnhandledExceptionFilter(found) == some_filter,
          "restoring the fault handlers puts back the filter found");
}

// --- with a console ----------------------------------------------------------

constexpr DWORD RUN_MODE_OFF = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT;

void console_devices() {
    check(pc_device_info(PC_STANDARD_INPUT) == 0x83,
          "device information of console input: " + hex(pc_device_info(PC_STANDARD_INPUT)));
    check(pc_device_info(PC_STANDARD_OUTPUT) == 0x83,
          "device information of console output: " + hex(pc_device_info(PC_STANDARD_OUTPUT)));
}

void break_checking() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD found = 0, during = 0, after = 0;
    GetConsoleMode(input, &found);
    SetConsoleMode(input, found | RUN_MODE_OFF);
    GetConsoleMode(input, &found);
    check(pc_get_break_checking() != 0, "break checking reads as on");
    pc_set_break_checking(0);
    GetConsoleMode(input, &during);
    check((during & RUN_MODE_OFF) == 0, "break checking off: no line input, echo or Ctrl+C signal");
    pc_set_break_checking(0);
    pc_set_break_checking(1);
    GetConsoleMode(input, &after);
    check(after == found, "break checking back on: the console input mode found");
    pc_set_break_checking(1);
    GetConsoleMode(input, &after);
    check(after == found, "putting break checking back twice changes nothing");
}

INPUT_RECORD key(WORD virtual_key, WORD scan_code, char character, bool down = true,
                 WORD repeats = 1) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = down;
    record.Event.KeyEvent.wRepeatCount = repeats;
    record.Event.KeyEvent.wVirtualKeyCode = virtual_key;
    record.Event.KeyEvent.wVirtualScanCode = scan_code;
    record.Event.KeyEvent.uChar.AsciiChar = character;
    return record;
}

INPUT_RECORD focus_event() {
    INPUT_RECORD record{};
    record.EventType = FOCUS_EVENT;
    record.Event.FocusEvent.bSetFocus = TRUE;
    return record;
}

// One keystroke per take, from key-down events only; nothing waits after them.
void keystrokes() {
    const INPUT_RECORD shift = key(VK_SHIFT, 0x2A, 0);
    const INPUT_RECORD control = key(VK_CONTROL, 0x1D, 0);
    const struct {
        const char* name;
        std::vector<INPUT_RECORD> events;
        std::vector<uint16_t> keystrokes;
    } cases[] = {
        {"nothing typed", {}, {}},
        {"a", {key('A', 0x1E, 'a'), key('A', 0x1E, 'a', false)}, {0x1E61}},
        {"Enter and Esc",
         {key(VK_RETURN, 0x1C, '\r'), key(VK_ESCAPE, 0x01, 0x1B)},
         {0x1C0D, 0x011B}},
        {"Shift+a", {shift, key('A', 0x1E, 'A'), key(VK_SHIFT, 0x2A, 0, false)}, {0x1E41}},
        {"Ctrl+C", {control, key('C', 0x2E, 0x03)}, {0x2E03}},
        {"Up and F1", {key(VK_UP, 0x48, 0), key(VK_F1, 0x3B, 0)}, {0x4800, 0x3B00}},
        {"Ctrl+Break", {control, key(VK_CANCEL, 0x46, 0)}, {0x0000}},
        {"a focus event before x", {focus_event(), key('X', 0x2D, 'x')}, {0x2D78}},
        {"x held for three", {key('X', 0x2D, 'x', true, 3)}, {0x2D78, 0x2D78, 0x2D78}},
        {"three keys in the order typed",
         {key('1', 0x02, '1'), key('2', 0x03, '2'), key('3', 0x04, '3')},
         {0x0231, 0x0332, 0x0433}},
    };
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    pc_set_break_checking(0); // Ctrl+C is a key only while break checking is off
    for (const auto& c : cases) {
        FlushConsoleInputBuffer(input);
        DWORD written = 0;
        if (!c.events.empty())
            WriteConsoleInputA(input, c.events.data(), static_cast<DWORD>(c.events.size()),
                               &written);
        std::vector<uint16_t> taken;
        // Asked twice each time: asking takes nothing.
        while (taken.size() <= c.keystrokes.size() && pc_key_waiting() && pc_key_waiting())
            taken.push_back(pc_take_key());
        std::string shown;
        for (uint16_t k : taken) shown += " " + hex(k);
        check(taken == c.keystrokes, std::string("keys: ") + c.name + ":" + shown);
    }
    pc_set_break_checking(1);
}

// The window stands 2 columns and 10 rows into a larger screen buffer, and
// every row and column the services name counts from its corner.
constexpr SHORT LEFT = 2, TOP = 10, COLUMNS = 40, ROWS = 10;

std::string cells(int row, int column, int count) {
    std::string text(count, '\0');
    DWORD got = 0;
    ReadConsoleOutputCharacterA(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), count,
                                COORD{static_cast<SHORT>(column), static_cast<SHORT>(row)}, &got);
    return text;
}

WORD attribute_at(int row, int column) {
    WORD attribute = 0;
    DWORD got = 0;
    ReadConsoleOutputAttribute(GetStdHandle(STD_OUTPUT_HANDLE), &attribute, 1,
                               COORD{static_cast<SHORT>(column), static_cast<SHORT>(row)}, &got);
    return attribute;
}

void fill_buffer(char character) {
    DWORD written = 0;
    FillConsoleOutputCharacterA(GetStdHandle(STD_OUTPUT_HANDLE), character, 200 * 200, COORD{0, 0},
                                &written);
}

void screen() {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    const SMALL_RECT window{LEFT, TOP, LEFT + COLUMNS - 1, TOP + ROWS - 1};
    if (!SetConsoleWindowInfo(output, TRUE, &window)) {
        check(false, "the console window can be placed inside its buffer");
        return;
    }
    const VideoMode mode = pc_video_mode();
    check(mode.columns == COLUMNS && mode.rows == ROWS, "the screen is the console window");

    fill_buffer('.');
    pc_put_cell(0, 0, 'A', 0x07);
    pc_put_cell(ROWS - 1, COLUMNS - 1, 'Z', 0x1F);
    check(cells(TOP, LEFT - 1, 3) == ".A." && attribute_at(TOP, LEFT) == 0x07,
          "a cell written at row 0, column 0 lands at the window's corner");
    check(cells(TOP + ROWS - 1, LEFT + COLUMNS - 2, 3) == ".Z." &&
              attribute_at(TOP + ROWS - 1, LEFT + COLUMNS - 1) == 0x1F,
          "a cell written at the last row and column lands at the window's far corner");

    pc_set_cursor(3, 4);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(output, &info);
    check(info.dwCursorPosition.X == LEFT + 4 && info.dwCursorPosition.Y == TOP + 3,
          "the cursor is set relative to the window");
    const CursorPosition cursor = pc_cursor_position();
    check(cursor.row == 3 && cursor.column == 4, "the cursor is read relative to the window");

    pc_write_char_repeat('x', 0x07, COLUMNS - 4 + 9);
    check(cells(TOP + 3, LEFT + 3, COLUMNS - 2) == "." + std::string(COLUMNS - 4, 'x') + "." &&
              cells(TOP + 4, LEFT - 1, 11) == "." + std::string(9, 'x') + ".",
          "a repeated character runs to the window's right edge and on at the next row");
    GetConsoleScreenBufferInfo(output, &info);
    check(info.dwCursorPosition.X == LEFT + 4 && info.dwCursorPosition.Y == TOP + 3,
          "a repeated character leaves the cursor where it was");

    fill_buffer('.');
    for (int row = 0; row < ROWS; ++row) pc_put_cell(row, 5, static_cast<char>('a' + row), 7);
    pc_scroll_up(1, 0x07, 0, 0, ROWS - 2, COLUMNS - 1);
    std::string column_five;
    for (int row = 0; row < ROWS; ++row) column_five += cells(TOP + row, LEFT + 5, 1);
    check(column_five == "bcdefghi j",
          "one line up moves rows 1 to 8 up, blanks row 8, keeps row 9");
    check(cells(TOP + ROWS - 2, LEFT - 1, COLUMNS + 2) == "." + std::string(COLUMNS, ' ') + ".",
          "the freed row is blank across the window and only there");
    check(cells(TOP - 1, LEFT, COLUMNS) == std::string(COLUMNS, '.'),
          "the row above the window is untouched");

    fill_buffer('.');
    pc_scroll_up(0, 0x07, 0, 0, ROWS - 2, COLUMNS - 1);
    bool cleared = true;
    for (int row = 0; row < ROWS - 1; ++row)
        cleared = cleared &&
                  cells(TOP + row, LEFT - 1, COLUMNS + 2) == "." + std::string(COLUMNS, ' ') + ".";
    check(cleared && cells(TOP + ROWS - 1, LEFT, COLUMNS) == std::string(COLUMNS, '.'),
          "no lines clears the rectangle, and nothing else");
}

int run_console_cases(const char* report_path) {
    report = std::fopen(report_path, "w");
    if (report == nullptr) return 1;
    console_devices();
    break_checking();
    keystrokes();
    screen();
    std::fclose(report);
    return failures;
}

// The child gets a console of its own without a window; its report comes back in a file.
void console_cases(const char* program) {
    const std::string report_path = temp_path("console-report");
    std::string command = std::string("\"") + program + "\" console \"" + report_path + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &child)) {
        check(false, "a child process with a console of its own starts");
        return;
    }
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD exit_code = 1;
    GetExitCodeProcess(child.hProcess, &exit_code);
    FILE* lines = std::fopen(report_path.c_str(), "r");
    char line[256];
    while (lines != nullptr && std::fgets(line, sizeof line, lines)) std::fputs(line, stdout);
    if (lines != nullptr) std::fclose(lines);
    DeleteFileA(report_path.c_str());
    check(exit_code == 0, "the console cases all pass; exit code " + std::to_string(exit_code));
}

volatile int zero = 0;
volatile int hundred = 100;

// An integer division by zero reaches the fault step, which ends the process.
[[noreturn]] void divide_by_zero() {
    pc_take_fault_handlers([] {
        std::printf("fault taken\n");
        std::fflush(stdout);
        pc_terminate(0);
    });
    std::printf("quotient %d\n", hundred / zero);
    std::fflush(stdout);
    pc_terminate(1);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "console") == 0) return run_console_cases(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "divide") == 0) divide_by_zero();
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    device_information();
    reading_standard_input();
    writing_standard_output();
    SetStdHandle(STD_OUTPUT_HANDLE, output);
    time_of_day();
    no_console();
    fault_setup();
    console_cases(argv[0]);
    std::printf("%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
