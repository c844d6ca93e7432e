# The portable Linux download, for machines outside Debian's family:
#   cmake -S . -B build/portable -DKESTRUNE_PORTABLE=ON -DKESTRUNE_GUI=OFF
#   cmake --build build/portable --target portable
# writes kestrune-<version>-linux-<machine>.tar.gz into the build folder: a
# folder of that name holding kestrune-cli, linked statically so that it
# needs nothing of the machine it runs on, its man page, a README.txt of
# its own, the licence and the SHA256SUMS of the four.
# With SOURCE_DATE_EPOCH set the same commit gives the same bytes. For an
# ARM machine, add its toolchain file (--toolchain cmake/linux-aarch64.cmake
# or cmake/linux-armhf.cmake).
option(KESTRUNE_PORTABLE "Link kestrune-cli statically and add the portable target" OFF)
if(NOT KESTRUNE_PORTABLE)
    return()
endif()

# A static PIE keeps address space layout randomisation. Debian's C library
# for armhf has no start file for one (rcrt1.o): there the program is
# linked at a fixed address.
include(CheckLinkerFlag)
check_linker_flag(CXX -static-pie KESTRUNE_HAS_STATIC_PIE)
if(KESTRUNE_HAS_STATIC_PIE)
    target_link_options(kestrune-cli PRIVATE -static-pie)
else()
    target_link_options(kestrune-cli PRIVATE -static)
endif()

# The machine as players' systems name it; a toolchain file may say
# otherwise (cmake/linux-armhf.cmake).
if(NOT DEFINED KESTRUNE_PORTABLE_MACHINE)
    set(KESTRUNE_PORTABLE_MACHINE ${CMAKE_SYSTEM_PROCESSOR})
endif()

add_custom_target(portable
    COMMAND ${CMAKE_COMMAND}
            -DNAME=kestrune-${PROJECT_VERSION}-linux-${KESTRUNE_PORTABLE_MACHINE}
            -DPROGRAM=$<TARGET_FILE:kestrune-cli>
            -DMAN_PAGE=${PROJECT_BINARY_DIR}/cli/kestrune-cli.1
            -DREADME=${PROJECT_SOURCE_DIR}/res/portable/README.txt
            -DPROJECT_VERSION=${PROJECT_VERSION}
            -DMACHINE=${KESTRUNE_PORTABLE_MACHINE}
            -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE
            -DSTRIP=${CMAKE_STRIP}
            -DFOLDER=${PROJECT_BINARY_DIR}
            -P ${CMAKE_CURRENT_LIST_DIR}/portable_tarball.cmake
    DEPENDS kestrune-cli
    COMMENT "Packing the portable tarball"
    VERBATIM)
