#include "speedtest/speed_test.h"

int main() {
    run_speed_test();
}
