# The DOS build: SPEEDTST.COM by bcc for the 8086 (cmake/dos-bcc.cmake), and
# the tests' and the page's helper programs, C++ for a 386, by g++ in 16-bit
# mode, freestanding, without the C or C++ runtime and without libgcc (its
# 32-bit routines cannot run in a 16-bit code segment).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)

set(CMAKE_CXX_COMPILER g++)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY) # nothing can be linked without our start-up code

# The compile and link options: cmake/dos-code.cmake.
set(SPEEDTEST_PLATFORM dos CACHE STRING "The PC to build for" FORCE)
