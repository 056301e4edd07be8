// The speed test: the whole program, from the start-up checks to the end of
// the run. Each PC's start-up code calls run_speed_test, which never returns.
#pragma once

[[noreturn]] void run_speed_test();
