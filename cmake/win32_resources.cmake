# The Windows resources of both programs: the version of project() reaches
# their version resources through a generated header.
set(KESTRUNE_VERSION_NUMBERS)
foreach(part MAJOR MINOR PATCH TWEAK)
    set(number ${PROJECT_VERSION_${part}})
    if(number STREQUAL "")
        set(number 0)
    endif()
    list(APPEND KESTRUNE_VERSION_NUMBERS ${number})
endforeach()
string(REPLACE ";" "," KESTRUNE_VERSION_NUMBERS "${KESTRUNE_VERSION_NUMBERS}")
configure_file(${PROJECT_SOURCE_DIR}/res/kestrune_version.h.in
               ${PROJECT_BINARY_DIR}/res/kestrune_version.h @ONLY)

# kestrune_add_resources(TARGET SCRIPT MANIFEST): compiles the resource
# script SCRIPT of res/, which embeds MANIFEST, into TARGET.
function(kestrune_add_resources target script manifest)
    set(res ${PROJECT_SOURCE_DIR}/res)
    target_sources(${target} PRIVATE ${res}/${script})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${res}
                               ${PROJECT_BINARY_DIR}/res)
    set_source_files_properties(${res}/${script} PROPERTIES OBJECT_DEPENDS
        "${res}/${manifest};${res}/kestrune.ico;${res}/version_info.rc;${PROJECT_SOURCE_DIR}/ui/resource.h;${PROJECT_BINARY_DIR}/res/kestrune_version.h")
    if(MSVC)
        # The resource script brings its own manifest.
        target_link_options(${target} PRIVATE /MANIFEST:NO)
    endif()
endfunction()
