# kestrune_gzip(FILE): builds FILE.gz beside FILE with every build, as
# Debian wants man pages and changelogs: at the highest level, with no name
# and no time stamp in the header, so the same file always gives the same
# bytes.
function(kestrune_gzip file)
    get_filename_component(name ${file} NAME)
    add_custom_command(OUTPUT ${file}.gz COMMAND gzip -9nkf ${file} DEPENDS ${file}
                       COMMENT "Compressing ${name}")
    add_custom_target(${name}_gz ALL DEPENDS ${file}.gz)
endfunction()
