# Cross build for 64-bit ARM Linux with Debian's aarch64-linux-gnu GCC. Programs
# built here (the tests) run under qemu user-mode emulation, with the cross
# C library as their root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(QF_CROSS_PREFIX aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${QF_CROSS_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${QF_CROSS_PREFIX}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${QF_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(QF_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QF_QEMU_AARCH64};-L;/usr/${QF_CROSS_PREFIX})
