# The release zip's packer, run by CPack's External generator
# (package_win32.cmake) once it has staged the zip's files in
# CPACK_TEMPORARY_DIRECTORY. CPack's own zip takes the order in which the
# file system lists the folder, the modes the builder's umask left, the
# builder's user and group, and times in the builder's time zone. Here
# Info-ZIP's zip packs the names sorted, each file with the time
# SOURCE_DATE_EPOCH gives (else now) as read in UTC, mode 0755 for a program
# and 0644 for any other file, and nothing else of the file system's (-X),
# so that the same files always give the same bytes.
set(folder ${CPACK_TEMPORARY_DIRECTORY})
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(epoch $ENV{SOURCE_DATE_EPOCH})
else()
    string(TIMESTAMP epoch "%s" UTC)
endif()

file(GLOB_RECURSE names RELATIVE ${folder} ${folder}/*)
list(SORT names)
foreach(name IN LISTS names)
    set(mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    if(name MATCHES "\\.exe$")
        list(APPEND mode OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
    endif()
    file(CHMOD ${folder}/${name} PERMISSIONS ${mode})
    execute_process(COMMAND touch --date=@${epoch} ${folder}/${name} COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# zip writes a file's time as its time zone's clock shows it, as the format
# has no other: UTC0 needs no zone file.
set(zip ${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.zip)
file(REMOVE ${zip})
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0 ${CPACK_KESTRUNE_ZIP} -X -D -q -9 ${zip} ${names}
                WORKING_DIRECTORY ${folder} COMMAND_ERROR_IS_FATAL ANY)
set(CPACK_EXTERNAL_BUILT_PACKAGES ${zip})
