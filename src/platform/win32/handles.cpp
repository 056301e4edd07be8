// Standard input and output, and what kind of file each is.
#include "console.h"
#include "platform/platform.h"

namespace {

HANDLE standard_handle(uint8_t handle) {
    if (handle == PC_STANDARD_INPUT) return GetStdHandle(STD_INPUT_HANDLE);
    if (handle == PC_STANDARD_OUTPUT) return GetStdHandle(STD_OUTPUT_HANDLE);
    return nullptr;
}

bool is_open(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// The NUL device is known by its device type, which only the native call
// tells; it is looked up so that the program links without ntdll.
bool is_nul_device(HANDLE handle) {
    struct StatusBlock {
        LONG_PTR status;
        ULONG_PTR information;
    };
    struct DeviceInformation {
        ULONG device_type;
        ULONG characteristics;
    };
    using QueryVolume = LONG(WINAPI*)(HANDLE, StatusBlock*, void*, ULONG, int);
    constexpr int FILE_FS_DEVICE_INFORMATION = 4;
    constexpr ULONG FILE_DEVICE_NULL = 0x15;

    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    const FARPROC found = ntdll ? GetProcAddress(ntdll, "NtQueryVolumeInformationFile") : nullptr;
    if (found == nullptr) return false;
    const auto query = reinterpret_cast<QueryVolume>(reinterpret_cast<void (*)()>(found));
    StatusBlock status{};
    DeviceInformation device{};
    return query(handle, &status, &device, sizeof device, FILE_FS_DEVICE_INFORMATION) >= 0 &&
           device.device_type == FILE_DEVICE_NULL;
}

IoStatus write_status(BOOL written) {
    if (written) return IO_DONE;
    switch (GetLastError()) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return IO_DONE; // completed in part: let go, output goes on
    default:
        return IO_DEVICE_ERROR;
    }
}

} // namespace

uint16_t pc_device_info(uint8_t handle) {
    const HANDLE file = standard_handle(handle);
    if (!is_open(file)) return 0;
    DWORD mode = 0;
    if (GetConsoleMode(file, &mode))
        return PC_DEVICE_IS_CHARACTER | PC_DEVICE_IS_CONSOLE_INPUT | PC_DEVICE_IS_CONSOLE_OUTPUT;
    if (GetFileType(file) != FILE_TYPE_CHAR) return 0; // a file or a pipe
    return is_nul_device(file) ? PC_DEVICE_IS_CHARACTER | PC_DEVICE_IS_NUL : PC_DEVICE_IS_CHARACTER;
}

// A pipe whose writer has closed is the end of input, not a device error.
IoStatus pc_read_input_byte(uint8_t* byte) {
    DWORD got = 0;
    if (ReadFile(GetStdHandle(STD_INPUT_HANDLE), byte, 1, &got, nullptr))
        return got == 1 ? IO_DONE : IO_END_OF_INPUT;
    switch (GetLastError()) {
    case ERROR_BROKEN_PIPE:
    case ERROR_HANDLE_EOF:
        return IO_END_OF_INPUT;
    default:
        return IO_DEVICE_ERROR;
    }
}

IoStatus pc_write_output(const char* bytes, uint16_t count) {
    DWORD written = 0;
    return write_status(
        WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes, count, &written, nullptr));
}

// Standard output is where the console's own bytes go: the console sounds
// the bell, a redirected handle receives 07h.
IoStatus pc_direct_console_output(char character) {
    return pc_write_output(&character, 1);
}
