# Cross build for IBM Z Linux with Debian's g++-s390x-linux-gnu:
#   cmake -S . -B build/cross-s390x --toolchain cmake/linux-s390x.cmake
# No player has one; it is built so that the tests run, under
# qemu-s390x-static, on a machine that stores its words big end first.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(KESTRUNE_CROSS_TRIPLET s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
