include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/gzip_file.cmake)

# kestrune_man_page(PAGE): configures PAGE.in of the current source folder,
# so that the page carries the project's version, and installs it into
# section 1, compressed except on Windows.
function(kestrune_man_page page)
    set(configured ${CMAKE_CURRENT_BINARY_DIR}/${page})
    configure_file(${page}.in ${configured} @ONLY)
    if(WIN32)
        install(FILES ${configured} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    else()
        kestrune_gzip(${configured})
        install(FILES ${configured}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endif()
endfunction()
