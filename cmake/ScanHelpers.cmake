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
    _scan_record_imported_links_later()
    if(ARG_QT_FREE)
        _scan_check_qt_free_later(scan_${name})
    endif()
endfunction()

# The Qt-free check runs once every folder has been read: a library's links may still grow after
# it is made (a later target_link_libraries, a dependency defined further on), and only then is
# the whole closure known.
function(_scan_check_qt_free_later target)
    set_property(GLOBAL APPEND PROPERTY SCAN_QT_FREE_TARGETS ${target})
    get_property(scheduled GLOBAL PROPERTY SCAN_QT_FREE_CHECK_SCHEDULED)
    if(NOT scheduled)
        set_property(GLOBAL PROPERTY SCAN_QT_FREE_CHECK_SCHEDULED TRUE)
        cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _scan_check_qt_free_targets)
    endif()
endfunction()

# A target imported in a folder (find_package there) can be seen only from that folder and those
# below it, not from the top where the check runs. So at the end of every folder that makes
# libraries, what its imported targets link is written down for the check.
function(_scan_record_imported_links_later)
    get_property(scheduled DIRECTORY PROPERTY SCAN_IMPORTED_LINKS_SCHEDULED)
    if(NOT scheduled)
        set_property(DIRECTORY PROPERTY SCAN_IMPORTED_LINKS_SCHEDULED TRUE)
        cmake_language(DEFER CALL _scan_record_imported_links)
    endif()
endfunction()

function(_scan_record_imported_links)
    get_property(imported DIRECTORY PROPERTY IMPORTED_TARGETS)
    foreach(target IN LISTS imported)
        _scan_link_items(${target} items)
        set_property(GLOBAL PROPERTY SCAN_IMPORTED_LINKS_${target} "${items}")
    endforeach()
endfunction()

function(_scan_check_qt_free_targets)
    get_property(targets GLOBAL PROPERTY SCAN_QT_FREE_TARGETS)
    foreach(target IN LISTS targets)
        _scan_find_qt_in_link_closure(${target} path)
        if(path)
            list(JOIN path " -> " shown)
            message(SEND_ERROR "${target} must stay free of Qt but links Qt: ${shown}")
        endif()
    endforeach()
endfunction()

# Whether a link item is Qt itself: a Qt target (Qt6::DBus, Qt::Core) or a Qt library file.
function(_scan_is_qt item out)
    if(item MATCHES "^Qt[0-9]*::" OR item MATCHES "(^|/)libQt[0-9]*[A-Za-z]*\\.(so|a)")
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()

# The items `target` hands to whatever links it, and for a library of this project what it links
# itself: every list that can bring a library into a program. Generator expressions are opened
# up to the names inside them ($<LINK_ONLY:x> and conditions alike), so a link that is only
# sometimes made still counts.
function(_scan_link_items target out)
    set(properties INTERFACE_LINK_LIBRARIES INTERFACE_LINK_LIBRARIES_DIRECT)
    get_target_property(imported ${target} IMPORTED)
    if(imported)
        list(APPEND properties IMPORTED_LINK_INTERFACE_LIBRARIES IMPORTED_LINK_DEPENDENT_LIBRARIES
                               IMPORTED_LOCATION)
        get_target_property(configurations ${target} IMPORTED_CONFIGURATIONS)
        if(configurations)
            foreach(configuration IN LISTS configurations)
                list(APPEND properties IMPORTED_LINK_INTERFACE_LIBRARIES_${configuration}
                                       IMPORTED_LINK_DEPENDENT_LIBRARIES_${configuration}
                                       IMPORTED_LOCATION_${configuration})
            endforeach()
        endif()
    else()
        list(APPEND properties LINK_LIBRARIES)
    endif()
    set(items "")
    foreach(property IN LISTS properties)
        get_target_property(values ${target} ${property})
        if(NOT values)
            continue()
        endif()
        foreach(value IN LISTS values)
            if(value MATCHES "\\$<")
                string(REGEX MATCHALL "[A-Za-z0-9_.+/-]+(::[A-Za-z0-9_.+/-]+)*" names "${value}")
                list(APPEND items ${names})
            else()
                list(APPEND items "${value}")
            endif()
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES items)
    set(${out} "${items}" PARENT_SCOPE)
endfunction()

# What a link item names: `target` the target it stands for (an alias resolved), or empty when it
# is no target (a library file, a linker flag); `items` what that target links.
function(_scan_follow item target_out items_out)
    if(TARGET "${item}")
        get_target_property(aliased "${item}" ALIASED_TARGET)
        set(target "${item}")
        if(aliased)
            set(target ${aliased})
        endif()
        _scan_link_items(${target} items)
    else()
        get_property(recorded GLOBAL PROPERTY SCAN_IMPORTED_LINKS_${item} SET)
        if(NOT recorded)
            set(${target_out} "" PARENT_SCOPE)
            set(${items_out} "" PARENT_SCOPE)
            return()
        endif()
        set(target "${item}")
        get_property(items GLOBAL PROPERTY SCAN_IMPORTED_LINKS_${item})
    endif()
    set(${target_out} "${target}" PARENT_SCOPE)
    set(${items_out} "${items}" PARENT_SCOPE)
endfunction()

# Walks what `target` really links, breadth first through the targets it names (aliases and
# imported targets included), and sets `out` to the first chain from `target` to Qt, or to an
# empty list when Qt is nowhere in it.
function(_scan_find_qt_in_link_closure target out)
    _scan_follow(${target} root links_of_${target})
    set(queue ${target})
    set(seen ${target})
    while(queue)
        list(POP_FRONT queue current)
        foreach(item IN LISTS links_of_${current})
            _scan_is_qt("${item}" qt)
            if(qt)
                set(path "${item}")
                set(step ${current})
                while(NOT step STREQUAL "")
                    list(PREPEND path ${step})
                    set(step "${parent_of_${step}}")
                endwhile()
                set(${out} "${path}" PARENT_SCOPE)
                return()
            endif()
            _scan_follow("${item}" next links)
            if(NOT next STREQUAL "" AND NOT next IN_LIST seen)
                list(APPEND seen ${next})
                list(APPEND queue ${next})
                set(parent_of_${next} ${current})
                set(links_of_${next} "${links}")
            endif()
        endforeach()
    endwhile()
    set(${out} "" PARENT_SCOPE)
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
