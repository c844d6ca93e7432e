# The Debian package: `cmake --build <dir> --target package` writes
# kestrune_<version>_<arch>.deb with both programs, their man pages, the
# licence as the package's copyright file and, with the dialog, what a
# desktop needs to offer it: the entry, the icons and the AppStream
# metainfo, all named by one reverse-DNS id.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/gzip_file.cmake)

set(KESTRUNE_APP_ID org.kestrune.Kestrune)

# kestrune_release_date(CHANGELOG VARIABLE): the date of the changelog's
# latest entry, as YYYY-MM-DD, for the metainfo's release of this version.
function(kestrune_release_date changelog variable)
    file(STRINGS ${changelog} signature REGEX "^ -- " LIMIT_COUNT 1)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    if(signature MATCHES ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
        list(FIND months ${CMAKE_MATCH_2} month)
    endif()
    if(NOT DEFINED month OR month EQUAL -1)
        message(FATAL_ERROR "${changelog}: no date in the latest entry's signature line")
    endif()
    # Two digits each: the last two of 101 to 112 and of 101 to 131.
    math(EXPR month "${month} + 101")
    math(EXPR day "${CMAKE_MATCH_1} + 100")
    string(SUBSTRING ${month} 1 2 month)
    string(SUBSTRING ${day} 1 2 day)
    set(${variable} ${CMAKE_MATCH_3}-${month}-${day} PARENT_SCOPE)
endfunction()

if(TARGET kestrune)
    include(${PROJECT_SOURCE_DIR}/tools/icon/icon_sizes.cmake)
    set(res ${PROJECT_SOURCE_DIR}/res)
    install(FILES ${res}/${KESTRUNE_APP_ID}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    kestrune_release_date(${CMAKE_CURRENT_LIST_DIR}/deb_changelog KESTRUNE_RELEASE_DATE)
    set(metainfo ${CMAKE_CURRENT_BINARY_DIR}/${KESTRUNE_APP_ID}.metainfo.xml)
    configure_file(${res}/${KESTRUNE_APP_ID}.metainfo.xml.in ${metainfo} @ONLY)
    install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    set(icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
    foreach(size IN LISTS KESTRUNE_HICOLOR_SIZES)
        install(FILES ${res}/icon/kestrune-${size}.png DESTINATION ${icons}/${size}x${size}/apps
                RENAME ${KESTRUNE_APP_ID}.png)
    endforeach()
    install(FILES ${res}/icon/kestrune.svg DESTINATION ${icons}/scalable/apps
            RENAME ${KESTRUNE_APP_ID}.svg)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/deb_lintian_overrides
            DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${CPACK_PACKAGE_NAME})
endif()

set(doc ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${doc} RENAME copyright)
# Debian wants a changelog in every package.
set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog)
configure_file(${CMAKE_CURRENT_LIST_DIR}/deb_changelog ${changelog} COPYONLY)
kestrune_gzip(${changelog})
install(FILES ${changelog}.gz DESTINATION ${doc})

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(KESTRUNE_PACKAGE_MAINTAINER "${CPACK_PACKAGE_VENDOR} <developers@kestrune.org>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KESTRUNE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION
    "Daggerfall keeps two of its biggest data files, ARCH3D.BSA (the 3D models)
and DAGGER.SND (the sounds), squeezed inside one archive, PACKED.DAT, in the
game's Arena2 folder. Kestrune unpacks both, byte for byte, next to
PACKED.DAT, where the game and its source ports look for them.
.
kestrune-cli does it from a terminal")
if(TARGET kestrune)
    string(APPEND CPACK_PACKAGE_DESCRIPTION ", the dialog kestrune from the desktop.")
else()
    string(APPEND CPACK_PACKAGE_DESCRIPTION ".")
endif()
include(CPack)
