# A real DOS .COM program for a 386 or later with an x87: g++ in 16-bit
# mode, freestanding, without the C or C++ runtime and without libgcc (its
# 32-bit routines cannot run in a 16-bit code segment).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)

set(CMAKE_CXX_COMPILER g++)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY) # nothing can be linked without our start-up code

# -ffloat-store rounds every stored Single to binary32 on the x87.
set(CMAKE_CXX_FLAGS_INIT
    "-m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -fno-threadsafe-statics \
-fno-asynchronous-unwind-tables -fno-unwind-tables -fno-pic -fno-stack-protector \
-ffloat-store -mfpmath=387 -fomit-frame-pointer")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m16 -nostdlib -static -no-pie -Wl,--build-id=none")

set(SPEEDTEST_PLATFORM dos CACHE STRING "The PC to build for" FORCE)
