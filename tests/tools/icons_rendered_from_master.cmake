# Renders the icon's SVG master afresh and checks that every committed PNG is
# still what it gives, byte for byte: the Windows icon and the installed
# icons are made from those PNGs.
#
#   cmake -DRSVG_CONVERT=... -DART=res/icon -DWORK=... -P icons_rendered_from_master.cmake

set(tools ${CMAKE_CURRENT_LIST_DIR}/../../tools/icon)
include(${tools}/icon_sizes.cmake)

file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${CMAKE_COMMAND}" -DRSVG_CONVERT=${RSVG_CONVERT}
                        -DMASTER=${ART}/kestrune.svg -DFOLDER=${WORK} -P ${tools}/render_icons.cmake
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "rendering ${ART}/kestrune.svg failed")
endif()

set(stale)
foreach(size IN LISTS KESTRUNE_HICOLOR_SIZES)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${ART}/kestrune-${size}.png"
                            "${WORK}/kestrune-${size}.png"
                    RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
        list(APPEND stale kestrune-${size}.png)
    endif()
endforeach()
if(stale)
    message(FATAL_ERROR "${ART}: ${stale} missing or no longer what kestrune.svg renders; "
                        "`cmake --build <build> --target icon` rewrites them (commit them)")
endif()
