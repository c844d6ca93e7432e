# The portable target's script (cmake -P): stages NAME/ in FOLDER and packs
# it into FOLDER/NAME.tar.gz as GNU tar and gzip allow it reproducibly: the
# names sorted, every time stamp SOURCE_DATE_EPOCH (else now), owner root,
# mode 0755 for the program and the folder and 0644 for every other file,
# whatever the packer's umask left, no name or time in the gzip header.
set(stage ${FOLDER}/portable_stage)
set(top ${stage}/${NAME})
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${top})
file(COPY ${PROGRAM} DESTINATION ${top})
execute_process(COMMAND ${STRIP} ${top}/kestrune-cli COMMAND_ERROR_IS_FATAL ANY)
configure_file(${LICENSE} ${top}/LICENSE COPYONLY)

# The tarball's own README.txt, for a player with this folder alone.
configure_file(${README} ${top}/README.txt @ONLY)

# The man page names only what is shipped: this folder has no dialog.
file(READ ${MAN_PAGE} man_page)
string(REPLACE ".BR kestrune (1),\n" "" man_page "${man_page}")
file(WRITE ${top}/kestrune-cli.1 "${man_page}")

set(sums "")
foreach(file LICENSE README.txt kestrune-cli kestrune-cli.1)
    file(SHA256 ${top}/${file} hash)
    string(APPEND sums "${hash}  ${file}\n")
endforeach()
file(WRITE ${top}/SHA256SUMS "${sums}")

if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(epoch $ENV{SOURCE_DATE_EPOCH})
else()
    string(TIMESTAMP epoch "%s" UTC)
endif()
set(tarball ${FOLDER}/${NAME}.tar)
file(REMOVE ${tarball} ${tarball}.gz)
execute_process(
    COMMAND tar --create --file=${tarball} --directory=${stage} --format=ustar --sort=name
            --mtime=@${epoch} --owner=0 --group=0 --numeric-owner --mode=a=rX,u+w ${NAME}
    COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND gzip -9n ${tarball} COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "Portable tarball: ${tarball}.gz")
