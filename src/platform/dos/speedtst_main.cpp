#include "platform/dos/com_start.h"
#include "speedtest/speed_test.h"

void com_main() {
    run_speed_test();
}
