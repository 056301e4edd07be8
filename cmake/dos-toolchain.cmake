# A real DOS .COM program for a 386 or later, with or without a coprocessor:
# g++ in 16-bit mode, freestanding, without the C or C++ runtime and without
# libgcc (its 32-bit routines cannot run in a 16-bit code segment).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)

set(CMAKE_CXX_COMPILER g++)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY) # nothing can be linked without our start-up code

# -msoft-float: no x87 instruction; Single arithmetic calls the routines
# that src/platform/dos supplies. Every function of the program is built
# here, so the calls may pass arguments and small results in registers, on a
# stack aligned to 4 bytes. -fno-merge-constants: the same bytes whether the
# link writes the .COM or the ELF file that the tests read.
set(CMAKE_CXX_FLAGS_INIT
    "-m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -fno-threadsafe-statics \
-fno-asynchronous-unwind-tables -fno-unwind-tables -fno-pic -fno-stack-protector \
-msoft-float -mregparm=3 -mpreferred-stack-boundary=2 -freg-struct-return \
-fomit-frame-pointer -fno-merge-constants")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m16 -nostdlib -static -no-pie -Wl,--build-id=none")

set(SPEEDTEST_PLATFORM dos CACHE STRING "The PC to build for" FORCE)
