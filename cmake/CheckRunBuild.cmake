# cmake -DSOURCE_DIR=<source> -DBUILD_DIR=<scratch folder> -P CheckRunBuild.cmake
# Configures the source the way scripts/run.sh does and checks that its build holds the
# programs and tools but no test program: starting the suite must not wait for the tests.
file(READ "${SOURCE_DIR}/scripts/run.sh" script)
string(REGEX MATCH "cmake -S \\. -B \"\\$build\"([^\n>]*)" configure "${script}")
if(NOT configure)
    message(FATAL_ERROR "scripts/run.sh has no configure line of the form: cmake -S . -B \"$build\" ...")
endif()
separate_arguments(options UNIX_COMMAND "${CMAKE_MATCH_1}")

file(REMOVE_RECURSE "${BUILD_DIR}")
execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${BUILD_DIR}" ${options}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "configuring as scripts/run.sh does failed with ${rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build "${BUILD_DIR}" --target help
                OUTPUT_VARIABLE targets RESULT_VARIABLE rc)
file(REMOVE_RECURSE "${BUILD_DIR}")
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "listing the targets failed with ${rc}")
endif()
foreach(program Vantorel Quillane Kestrune Renovex scanbench)
    if(NOT targets MATCHES "(^|\n)${program}:")
        message(FATAL_ERROR "the run build lacks ${program}")
    endif()
endforeach()
string(REGEX MATCHALL "[A-Za-z0-9_]+_tests:" tests "${targets}")
if(tests)
    message(FATAL_ERROR "the run build would also build the test programs: ${tests}")
endif()
