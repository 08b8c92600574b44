# cmake -DSCANBENCH=<scanbench> -DWORK_DIR=<scratch folder> -P CheckScanbenchCutScan.cmake
# A raw scan cut short: both of scanbench's raw scan roads (the builder's open, the scanner's
# preview) build from the points the file holds, say "Scan File Incomplete: N of M Points Read"
# on stderr, as the programs do, and exit with 2; the whole file passes silently with 0.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

execute_process(COMMAND "${SCANBENCH}" synth-rsd --frames 24 --rows 32 --out "${WORK_DIR}/whole.rsd"
                RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "scanbench synth-rsd failed with ${rc}: ${err}")
endif()

# The header line and the first half of the data lines, as a copy broken off leaves them.
file(STRINGS "${WORK_DIR}/whole.rsd" lines)
list(GET lines 0 header)
if(NOT header MATCHES "^2 [0-9]+ [0-9]+ 0 [0-9]+ [0-9]+ [0-9]+ ([0-9]+) ")
    message(FATAL_ERROR "unexpected header: ${header}")
endif()
set(declared ${CMAKE_MATCH_1})
list(LENGTH lines count)
math(EXPR dataLines "${count} - 1")
math(EXPR kept "${dataLines} / 2")
if(NOT declared EQUAL dataLines OR kept LESS 1)
    message(FATAL_ERROR "the synthetic scan declares ${declared} points in ${count} lines")
endif()
math(EXPR end "${kept} + 1")
list(SUBLIST lines 0 ${end} cut)
list(JOIN cut "\n" text)
file(WRITE "${WORK_DIR}/cut.rsd" "${text}\n")
set(warning "Scan File Incomplete: ${kept} of ${declared} Points Read")

foreach(road open preview)
    execute_process(COMMAND "${SCANBENCH}" ${road} "${WORK_DIR}/cut.rsd"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 2)
        message(FATAL_ERROR "scanbench ${road} on a cut scan exited with ${rc}, not 2: ${err}")
    endif()
    if(NOT err STREQUAL "${warning}\n")
        message(FATAL_ERROR "scanbench ${road} on a cut scan said \"${err}\", not \"${warning}\"")
    endif()
    # The road still ran to its end on the points the file holds.
    if(NOT out MATCHES "total_ms\t")
        message(FATAL_ERROR "scanbench ${road} on a cut scan measured nothing: ${out}")
    endif()

    execute_process(COMMAND "${SCANBENCH}" ${road} "${WORK_DIR}/whole.rsd"
                    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
        message(FATAL_ERROR "scanbench ${road} on the whole scan exited with ${rc}: ${err}")
    endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
