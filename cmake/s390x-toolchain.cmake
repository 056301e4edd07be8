# s390x, a big-endian PC, for the simulated-PC tests: clang with Debian's
# cross libraries (libstdc++-12-dev-s390x-cross, binutils-s390x-linux-gnu),
# the tests run under qemu-user (qemu-user-static). Debian's cross g++
# cannot be installed beside g++-multilib; clang needs only the libraries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)

set(S390X_TARGET s390x-linux-gnu)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${S390X_TARGET})
find_program(QEMU_S390X qemu-s390x-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_S390X} -L /usr/${S390X_TARGET})

set(CMAKE_FIND_ROOT_PATH /usr/${S390X_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER) # build tools and qemu come from the host
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
