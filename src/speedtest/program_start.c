/*
 * Refuses a DOS too old for the run, then takes the fault interrupts, sets up output and keys, and
 * enters the measurement with the trap still unarmed.
 */
#include "console/console.h"
#include "platform/platform.h"
#include "speedtest/driver.h"
#include "speedtest/failure_trap.h"
#include "speedtest/speed_test.h"

static void write_direct(const char* bytes, u8 length) {
    u8 i;
    for (i = 0; i < length; ++i) pc_direct_console_output(bytes[i]);
}

/* An older DOS lacks services the run needs. */
static void check_dos_version(void) {
    const DosVersion version = pc_dos_version();
    if (version.major < 2) pc_terminate_dos1();
    if (version.major == 2 && version.minor < 10) {
        /* Console output is not set up yet, so the bytes go straight to DOS. */
        write_direct(TEXT_OF("\r\nRequires DOS 2.10 or later\r\n"));
        pc_terminate(0);
    }
}

void run_speed_test(void) {
    check_dos_version();
    take_failure_interrupts();
    setup_console_output();
    setup_key_poll();
    failure_trap.handler = 0;
    failure_trap.handling = false;
    run_measurement();
}
