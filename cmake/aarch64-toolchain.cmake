# aarch64, 64-bit ARM.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CROSS_TARGET aarch64-linux-gnu)
set(QEMU_CPU aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/clang-cross.cmake)
