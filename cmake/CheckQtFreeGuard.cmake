# cmake -DSOURCE_DIR=<source> -DWORK_DIR=<scratch folder> -P CheckQtFreeGuard.cmake
# Configures small projects made of scan_add_library calls and checks that a QT_FREE library
# fails the configuration whenever Qt reaches what it links, however far down and by whatever
# road, naming the chain; and that a library without Qt in its closure passes.

# Each case: a name, the CMake lines of its project (after ScanHelpers and Qt6 Core are in), the
# lines of its folder "sub" (added first), and the chain the error must name ("" for a
# configuration that must pass).
set(cases through_library through_folder_import through_later_private_link clean)

set(through_library_lines [=[
scan_add_library(b SOURCES empty.cpp DEPS Qt6::Core)
scan_add_library(a QT_FREE SOURCES empty.cpp DEPS scan::b)
]=])
set(through_library_chain "scan_a -> scan_b -> Qt6::Core")

# A target imported in a folder cannot be seen from the top, where the check runs.
set(through_folder_import_sub [=[
add_library(Local::qt INTERFACE IMPORTED)
set_target_properties(Local::qt PROPERTIES INTERFACE_LINK_LIBRARIES "$<$<BOOL:1>:Qt6::Core>")
scan_add_library(c QT_FREE SOURCES ../empty.cpp DEPS Local::qt)
]=])
set(through_folder_import_chain "scan_c -> Local::qt -> Qt6::Core")

# The link is added after the QT_FREE library was made, and only privately to a dependency.
set(through_later_private_link_lines [=[
scan_add_library(b QT_FREE SOURCES empty.cpp DEPS Threads::Threads)
scan_add_library(a QT_FREE SOURCES empty.cpp DEPS scan::b)
target_link_libraries(scan_b PRIVATE Qt6::Core)
]=])
set(through_later_private_link_chain "scan_a -> scan_b -> Qt6::Core")

set(clean_lines [=[
scan_add_library(b SOURCES empty.cpp DEPS Threads::Threads)
scan_add_library(a QT_FREE SOURCES empty.cpp DEPS scan::b)
add_executable(app empty.cpp)
target_link_libraries(app PRIVATE scan::a Qt6::Core)
]=])
set(clean_chain "")

file(REMOVE_RECURSE "${WORK_DIR}")
foreach(case IN LISTS cases)
    set(source "${WORK_DIR}/${case}/source")
    file(WRITE "${source}/empty.cpp" "")
    file(WRITE "${source}/sub/CMakeLists.txt" "${${case}_sub}")
    file(WRITE "${source}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(QtFreeGuard LANGUAGES CXX)
list(APPEND CMAKE_MODULE_PATH \"${SOURCE_DIR}/cmake\")
include(ScanHelpers)
find_package(Threads REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Core)
add_subdirectory(sub)
${${case}_lines}")
    execute_process(COMMAND ${CMAKE_COMMAND} -S "${source}" -B "${WORK_DIR}/${case}/build"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    # CMake wraps its messages; the chain is looked for in the words alone.
    string(REGEX REPLACE "[ \n]+" " " said "${err}")
    set(chain "${${case}_chain}")
    if(chain STREQUAL "" AND NOT rc EQUAL 0)
        message(FATAL_ERROR "${case}: a library without Qt in its closure failed the "
                            "configuration:\n${err}")
    endif()
    if(NOT chain STREQUAL "")
        if(rc EQUAL 0)
            message(FATAL_ERROR "${case}: Qt reaches a QT_FREE library (${chain}) and the "
                                "configuration passed")
        endif()
        string(FIND "${said}" "must stay free of Qt but links Qt: ${chain}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "${case}: the error does not name the chain ${chain}:\n${err}")
        endif()
    endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
