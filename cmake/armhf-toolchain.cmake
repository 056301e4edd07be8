# armhf, 32-bit ARM with hardware floating point, as Debian builds it:
# ARMv7-A, Thumb-2, VFPv3-D16.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(CROSS_TARGET arm-linux-gnueabihf)
set(QEMU_CPU arm)
set(CMAKE_CXX_FLAGS_INIT "-march=armv7-a -mfpu=vfpv3-d16 -mthumb")
include(${CMAKE_CURRENT_LIST_DIR}/clang-cross.cmake)
