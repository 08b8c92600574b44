# cmake -DSCANBENCH=<scanbench> -DWORK_DIR=<scratch folder> -P CheckScanbenchColours.cmake
# scanbench exports with the colours the builder would use: the shipped defaults of the data
# root beside the programs, or the "cs" file of the data root it is given.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/root/settings")

function(run)
    execute_process(COMMAND "${SCANBENCH}" ${ARGN} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "scanbench ${ARGN} failed with ${rc}: ${err}")
    endif()
endfunction()

# The VRML material of an export: its diffuse colour (a regular expression) and no transparency.
function(expect_material file diffuse)
    file(READ "${file}" text)
    if(NOT text MATCHES "diffuseColor ${diffuse}\r?\n")
        message(FATAL_ERROR "${file}: the diffuse colour is not ${diffuse}")
    endif()
    if(NOT text MATCHES "transparency 0\r?\n")
        message(FATAL_ERROR "${file}: the surface is not opaque")
    endif()
endfunction()

run(synth-rsd --frames 24 --rows 32 --out "${WORK_DIR}/scan.rsd")

# The shipped surface colour (48, 168, 48) and an opaque surface.
run(open "${WORK_DIR}/scan.rsd" --export "${WORK_DIR}/shipped.wrl")
expect_material("${WORK_DIR}/shipped.wrl" "0\\.188235[0-9]* 0\\.658823[0-9]* 0\\.188235[0-9]*")

# A data root of one's own: its surface colour, and still opaque (the builder forces it).
set(line "0.5 0.5 0.5 1 1 0\r\n")
file(WRITE "${WORK_DIR}/root/settings/cs" "${line}${line}${line}${line}0.25 0.5 0.75 0.2 0.1 0\r\n")
run(open "${WORK_DIR}/scan.rsd" --export "${WORK_DIR}/own.wrl" --data-root "${WORK_DIR}/root")
expect_material("${WORK_DIR}/own.wrl" "0\\.25 0\\.5 0\\.75")

# A data root without colours is refused rather than exported black.
execute_process(COMMAND "${SCANBENCH}" open "${WORK_DIR}/scan.rsd" --export "${WORK_DIR}/none.wrl"
                        --data-root "${WORK_DIR}/missing"
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(rc EQUAL 0 OR EXISTS "${WORK_DIR}/none.wrl")
    message(FATAL_ERROR "an export without colour settings was not refused")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
