include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/gzip_file.cmake)

# kestrune_man_page(PAGE [FILLED_BY PROGRAM]): configures PAGE.in of the
# current source folder, so that the page carries the project's version, and
# installs it into section 1, compressed except on Windows. With FILLED_BY,
# the configured page is handed to PROGRAM of this build, run as
# `PROGRAM TEMPLATE PAGE`, which writes the page with its generated parts.
function(kestrune_man_page page)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "FILLED_BY" "")
    set(configured ${CMAKE_CURRENT_BINARY_DIR}/${page})
    if(arg_FILLED_BY)
        set(template ${configured}.template)
        configure_file(${page}.in ${template} @ONLY)
        add_custom_command(OUTPUT ${configured}
                           COMMAND ${arg_FILLED_BY} ${template} ${configured}
                           DEPENDS ${arg_FILLED_BY} ${template}
                           COMMENT "Writing the man page ${page}")
    else()
        configure_file(${page}.in ${configured} @ONLY)
    endif()
    # One target only may build a generated page: two would write it at once.
    if(WIN32)
        if(arg_FILLED_BY)
            add_custom_target(${page} ALL DEPENDS ${configured})
        endif()
        install(FILES ${configured} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    else()
        kestrune_gzip(${configured})
        install(FILES ${configured}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endif()
endfunction()
