#include "platform/dos/com_entry.h"
#include "speedtest/speed_test.h"

void com_main(void) {
    run_speed_test();
}
