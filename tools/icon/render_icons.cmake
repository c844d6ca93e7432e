# Renders the SVG master of the icon into FOLDER/kestrune-<size>.png at every
# size of icon_sizes.cmake, with rsvg-convert at the given path.
#
#   cmake -DRSVG_CONVERT=... -DMASTER=res/icon/kestrune.svg -DFOLDER=res/icon
#         -P render_icons.cmake

include(${CMAKE_CURRENT_LIST_DIR}/icon_sizes.cmake)

file(MAKE_DIRECTORY "${FOLDER}")
foreach(size IN LISTS KESTRUNE_HICOLOR_SIZES)
    set(png "${FOLDER}/kestrune-${size}.png")
    execute_process(COMMAND "${RSVG_CONVERT}" --width=${size} --height=${size}
                            --output=${png} "${MASTER}"
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "rsvg-convert could not render ${MASTER} as ${png}: ${status}")
    endif()
endforeach()
