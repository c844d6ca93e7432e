# The portable Linux download, for machines outside Debian's family:
#   cmake -S . -B build/portable -DKESTRUNE_PORTABLE=ON -DKESTRUNE_GUI=OFF
#   cmake --build build/portable --target portable
# writes kestrune-<version>-linux-<machine>.tar.gz into the build folder: a
# folder of that name holding kestrune-cli, linked statically so that it
# needs nothing of the machine it runs on, its man page, the README's
# player section as README.txt, the licence and the SHA256SUMS of the four.
# With SOURCE_DATE_EPOCH set the same commit gives the same bytes.
option(KESTRUNE_PORTABLE "Link kestrune-cli statically and add the portable target" OFF)
if(NOT KESTRUNE_PORTABLE)
    return()
endif()

# A static PIE keeps address space layout randomisation.
target_link_options(kestrune-cli PRIVATE -static-pie)

add_custom_target(portable
    COMMAND ${CMAKE_COMMAND}
            -DNAME=kestrune-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}
            -DPROGRAM=$<TARGET_FILE:kestrune-cli>
            -DMAN_PAGE=${PROJECT_BINARY_DIR}/cli/kestrune-cli.1
            -DREADME=${PROJECT_SOURCE_DIR}/README.md
            -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE
            -DSTRIP=${CMAKE_STRIP}
            -DFOLDER=${PROJECT_BINARY_DIR}
            -P ${CMAKE_CURRENT_LIST_DIR}/portable_tarball.cmake
    DEPENDS kestrune-cli
    COMMENT "Packing the portable tarball"
    VERBATIM)
