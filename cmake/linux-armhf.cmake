# Cross build for 32-bit ARM Linux with hardware floating point, ARMv7 and
# later (Raspberry Pi OS 32-bit), with Debian's g++-arm-linux-gnueabihf:
#   cmake -S . -B build/cross-armhf --toolchain cmake/linux-armhf.cmake
# Tests run under qemu-arm-static. Such a machine calls itself armv7l; its
# systems and this project's portable download call it armhf.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(KESTRUNE_CROSS_TRIPLET arm-linux-gnueabihf)
set(KESTRUNE_QEMU_MACHINE arm)
set(KESTRUNE_PORTABLE_MACHINE armhf)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
