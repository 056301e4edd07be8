# A Linux PC of another CPU, for the simulated-PC tests: clang for
# CROSS_TARGET with Debian's cross libraries (libstdc++-12-dev-ARCH-cross,
# binutils-CROSS_TARGET), the tests run under qemu-user (qemu-user-static,
# QEMU_CPU names its program). Debian's cross g++ cannot be installed beside
# g++-multilib; clang needs only the libraries.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${CROSS_TARGET})
find_program(QEMU_${QEMU_CPU} qemu-${QEMU_CPU}-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_${QEMU_CPU}} -L /usr/${CROSS_TARGET})

set(CMAKE_FIND_ROOT_PATH /usr/${CROSS_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER) # build tools and qemu come from the host
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
