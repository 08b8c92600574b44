# Helpers shared by every folder's CMakeLists.

set(SCAN_WARNINGS -Wall -Wextra -Wpedantic -Wshadow)
if(SCAN_WERROR)
    # GCC 12 at -O2/-O3 reports overlapping copies inside std::string that cannot happen
    # (-Wrestrict false alarms); they stay warnings, everything else is an error.
    list(APPEND SCAN_WARNINGS -Werror -Wno-error=restrict)
endif()

if(SCAN_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "SCAN_FUZZ needs clang: configure with CC=clang CXX=clang++")
    endif()
    # Coverage for libFuzzer in every library; the fuzz targets add libFuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(SCAN_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# scan_add_library(<name> SOURCES ... [DEPS ...] [QT_FREE])
# Creates the static library scan_<name> with the alias scan::<name>. Includes are rooted at the
# source tree ("common/TextReader.h"). QT_FREE fails configuration when Qt reaches the link closure,
# which keeps computation testable without a window.
function(scan_add_library name)
    cmake_parse_arguments(ARG "QT_FREE" "" "SOURCES;DEPS" ${ARGN})
    add_library(scan_${name} STATIC ${ARG_SOURCES})
    add_library(scan::${name} ALIAS scan_${name})
    target_include_directories(scan_${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_compile_options(scan_${name} PRIVATE ${SCAN_WARNINGS})
    target_link_libraries(scan_${name} PUBLIC ${ARG_DEPS})
    if(ARG_QT_FREE)
        foreach(dep IN LISTS ARG_DEPS)
            if(dep MATCHES "^Qt" OR dep MATCHES "_ui$" OR dep MATCHES "_qt$")
                message(FATAL_ERROR "scan_${name} must stay free of Qt but links ${dep}")
            endif()
        endforeach()
    endif()
endfunction()

# scan_add_tests(<folder> SOURCES ... DEPS ... [QT_APP | GL] [SERIAL])
# Builds <folder>_tests from GoogleTest sources. Without a keyword the sources get GoogleTest's
# main(). QT_APP and GL programs bring their own main() that makes the application object:
# QT_APP programs draw with no OpenGL and run on Qt's offscreen platform, so they need no X
# server; GL programs carry the label gl, need an X display (xvfb-run) and skip with code 77
# when there is none. SERIAL tests run while no other test runs: they read the X server's
# picture, which another test's window could cover, and they time what the user sees.
function(scan_add_tests folder)
    cmake_parse_arguments(ARG "QT_APP;GL;SERIAL" "" "SOURCES;DEPS" ${ARGN})
    set(target ${folder}_tests)
    add_executable(${target} ${ARG_SOURCES})
    target_compile_options(${target} PRIVATE ${SCAN_WARNINGS})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
    if(NOT ARG_GL AND NOT ARG_QT_APP)
        target_link_libraries(${target} PRIVATE GTest::gtest_main)
    endif()
    target_compile_definitions(${target} PRIVATE
        TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
        SHARED_DATA_DIR="${PROJECT_SOURCE_DIR}/../shared/data"
        PROGRAM_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
    # One label per test: a list would not survive the way test discovery passes properties on.
    # Tests that need a display are labelled gl, the others by their folder.
    # Every other test that makes the application object gets the offscreen platform, which
    # opens no connection to an X server.
    if(ARG_GL)
        set(properties LABELS gl)
    else()
        set(properties LABELS ${folder} ENVIRONMENT QT_QPA_PLATFORM=offscreen)
    endif()
    if(ARG_SERIAL)
        list(APPEND properties RUN_SERIAL TRUE)
    endif()
    # Test names are GoogleTest's own: a parameterised case is named by its table's name
    # generator (tests/support/CaseNames.h) or numbered, never by its printed value, which for a
    # case without a printer is raw bytes (pointers among them) that change from build to build.
    gtest_discover_tests(${target}
        PROPERTIES ${properties} SKIP_RETURN_CODE 77
        NO_PRETTY_VALUES
        DISCOVERY_TIMEOUT 60)
endfunction()
