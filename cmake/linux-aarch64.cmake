# Cross build for 64-bit ARM Linux (Raspberry Pi OS 64-bit, ARM Chromebooks,
# Asahi Linux) with Debian's g++-aarch64-linux-gnu:
#   cmake -S . -B build/cross-aarch64 --toolchain cmake/linux-aarch64.cmake
# Tests run under qemu-aarch64-static.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(KESTRUNE_CROSS_TRIPLET aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
