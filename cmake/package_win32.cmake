# The release zip of the Windows build:
#   cmake --build build/win32 --target package
# makes Kestrune-<version>-win32.zip with both programs at its top, a README
# for players, the licence and the programs' checksums. The texts get CRLF
# line ends, for every Notepad.
set(zip_texts ${PROJECT_BINARY_DIR}/release_zip)
configure_file(${PROJECT_SOURCE_DIR}/res/win32/README.txt ${zip_texts}/README.txt @ONLY
               NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${zip_texts}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)

# Only this component goes into the zip: not the console program's Unix
# layout of cli/, nor its man page.
install(TARGETS kestrune_win32 kestrune-cli RUNTIME DESTINATION . COMPONENT release_zip)
install(FILES ${zip_texts}/README.txt ${zip_texts}/LICENSE.txt DESTINATION .
        COMPONENT release_zip)
# After the programs, in sha256sum's format, which sha256sum -c reads back.
install(CODE [[
    set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
    set(sums "")
    foreach(program Kestrune.exe kestrune-cli.exe)
        file(SHA256 "${folder}/${program}" hash)
        string(APPEND sums "${hash}  ${program}\r\n")
    endforeach()
    file(WRITE "${folder}/SHA256SUMS.txt" "${sums}")
]] COMPONENT release_zip)

# Packed by cmake/release_zip.cmake, so that one commit gives one zip
# whoever packs it; without Info-ZIP's zip, CPack packs its own.
find_program(KESTRUNE_ZIP zip)
if(KESTRUNE_ZIP)
    set(CPACK_GENERATOR External)
    set(CPACK_EXTERNAL_ENABLE_STAGING ON)
    set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/release_zip.cmake)
    set(CPACK_KESTRUNE_ZIP ${KESTRUNE_ZIP})
else()
    message(STATUS "zip not found (Debian: apt-get install zip): the release zip is CPack's, "
                   "whose times, order and modes depend on the builder")
    set(CPACK_GENERATOR ZIP)
endif()
set(CPACK_PACKAGE_FILE_NAME Kestrune-${PROJECT_VERSION}-win32)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};release_zip;/")
include(CPack)
