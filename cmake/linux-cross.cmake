# What the Linux cross builds share, included by cmake/linux-<machine>.cmake
# once that has set CMAKE_SYSTEM_PROCESSOR and KESTRUNE_CROSS_TRIPLET, the
# prefix of Debian's cross compiler (g++-<triplet>), whose libraries live in
# /usr/<triplet>. The programs of the build, its tests and the man page's
# filler run under qemu-user (Debian: qemu-user-static) with that folder as
# the target's root, where the dynamic loader and libstdc++ are found.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${KESTRUNE_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${KESTRUNE_CROSS_TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${KESTRUNE_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT DEFINED KESTRUNE_QEMU_MACHINE)
    set(KESTRUNE_QEMU_MACHINE ${CMAKE_SYSTEM_PROCESSOR})
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${KESTRUNE_QEMU_MACHINE}-static -L
    /usr/${KESTRUNE_CROSS_TRIPLET})
