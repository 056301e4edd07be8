// The start of a .COM program: DOS loads it at offset 100h of one segment
// (CS = DS = ES = SS). The start-up code checks that DOS gave it the memory
// it needs, zeroes .bss, since DOS leaves memory as the previous program
// left it, sets up a stack, and calls com_main, which never returns.
#pragma once

extern "C" [[noreturn]] void com_main();
