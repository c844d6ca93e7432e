# Runs make_sample with its default sizes and checks that it still writes the
# committed samples/PACKED.DAT byte for byte, and that the two files it
# expands to still match samples/SHA256SUMS.
#
#   cmake -DMAKE_SAMPLE=... -DSAMPLES=... -DWORK=... -P sample_reproduces.cmake

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${MAKE_SAMPLE}" --expanded "${WORK}/expanded" "${WORK}/PACKED.DAT"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "make_sample failed: ${status}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SAMPLES}/PACKED.DAT"
                        "${WORK}/PACKED.DAT"
                RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
    message(FATAL_ERROR "make_sample no longer reproduces ${SAMPLES}/PACKED.DAT")
endif()

file(STRINGS "${SAMPLES}/SHA256SUMS" lines)
list(LENGTH lines count)
if(NOT count EQUAL 2)
    message(FATAL_ERROR "${SAMPLES}/SHA256SUMS should hold two lines, not ${count}")
endif()
foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([0-9a-f]+)  (.+)$")
        message(FATAL_ERROR "not a sha256sum line: '${line}'")
    endif()
    set(expected "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    file(SHA256 "${WORK}/expanded/${name}" actual)
    if(NOT actual STREQUAL expected)
        message(FATAL_ERROR "${name}: SHA256SUMS says ${expected}, make_sample gives ${actual}")
    endif()
endforeach()
