include(GNUInstallDirs)

# kestrune_man_page(PAGE): configures PAGE.in of the current source folder,
# so that the page carries the project's version, and installs it into
# section 1; compressed as Debian's policy wants, except on Windows.
function(kestrune_man_page page)
    set(configured ${CMAKE_CURRENT_BINARY_DIR}/${page})
    configure_file(${page}.in ${configured} @ONLY)
    if(WIN32)
        install(FILES ${configured} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
        return()
    endif()
    # No name and no time stamp in the gzip header: the same page always
    # gives the same bytes.
    add_custom_command(OUTPUT ${configured}.gz
                       COMMAND gzip -9nkf ${configured}
                       DEPENDS ${configured}
                       COMMENT "Compressing the man page ${page}")
    add_custom_target(${page}_man_page ALL DEPENDS ${configured}.gz)
    install(FILES ${configured}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
