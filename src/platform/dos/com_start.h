// The start of the tests' and the page's helper programs, C++ built by
// g++ -m16 for a 386 (SPEEDTST.COM has its own, com_entry.s): DOS loads a
// .COM program at offset 100h of one segment (CS = DS = ES = SS). The
// start-up code checks that DOS gave it the memory it needs, zeroes .bss,
// since DOS leaves memory as the previous program left it, sets up a stack,
// and calls com_main, which never returns.
#pragma once

extern "C" [[noreturn]] void com_main();
