# s390x, a big-endian PC.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CROSS_TARGET s390x-linux-gnu)
set(QEMU_CPU s390x)
include(${CMAKE_CURRENT_LIST_DIR}/clang-cross.cmake)
