# cmake -DBUILD_DIR=<build> -DPREFIX=<folder> -P CheckInstall.cmake
# Installs the build into PREFIX and checks that the programs, their pictures and the data-root
# skeleton arrive together, as the programs expect them.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed with ${rc}")
endif()
foreach(f Vantorel Quillane Kestrune Renovex splashVirelo.jpg AboutVireloPM.jpg
          Pelmora3DScanner/settings/cs Pelmora3DScanner/settings/dp Pelmora3DScanner/data/ltxc
          Pelmora3DScanner/documents/readme.txt Pelmora3DScanner/frames/.keep)
    if(NOT EXISTS "${PREFIX}/${f}")
        message(FATAL_ERROR "installation lacks ${f}")
    endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
