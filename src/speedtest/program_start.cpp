#include "console/console.h"
#include "platform/platform.h"
#include "speedtest/driver.h"
#include "speedtest/failure_trap.h"
#include "speedtest/speed_test.h"

static void write_direct(TextRef text) {
    for (uint8_t i = 0; i < text.length; ++i) platform::direct_console_output(text.bytes[i]);
}

// An older DOS lacks services the run needs.
static void check_dos_version() {
    const platform::DosVersion version = platform::dos_version();
    if (version.major < 2) platform::terminate_dos1();
    if (version.major == 2 && version.minor < 10) {
        write_direct(text_of("\r\nRequires DOS 2.10 or later\r\n"));
        platform::terminate(0);
    }
}

void run_speed_test() {
    check_dos_version();
    take_failure_interrupts();
    setup_console_output();
    setup_key_poll();
    failure_trap = FailureTrap{nullptr, false};
    run_measurement();
}
