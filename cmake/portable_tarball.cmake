# The portable target's script (cmake -P): stages NAME/ in FOLDER and packs
# it into FOLDER/NAME.tar.gz as GNU tar and gzip allow it reproducibly: the
# names sorted, every time stamp SOURCE_DATE_EPOCH (else now), owner root,
# mode 0755 for the program and the folder and 0644 for every other file,
# whatever the packer's umask left, no name or time in the gzip header.
set(stage ${FOLDER}/portable_stage)
set(top ${stage}/${NAME})
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${top})
file(COPY ${PROGRAM} ${MAN_PAGE} DESTINATION ${top})
execute_process(COMMAND ${STRIP} ${top}/kestrune-cli COMMAND_ERROR_IS_FATAL ANY)
configure_file(${LICENSE} ${top}/LICENSE COPYONLY)

# The player's part of the README: its opening and its first section, up to
# the second.
file(READ ${README} readme)
string(FIND "${readme}" "\n## " first)
math(EXPR after_first "${first} + 4")
string(SUBSTRING "${readme}" ${after_first} -1 rest)
string(FIND "${rest}" "\n## " second)
math(EXPR length "${after_first} + ${second} + 1")
string(SUBSTRING "${readme}" 0 ${length} player)
file(WRITE ${top}/README.txt "${player}")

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
