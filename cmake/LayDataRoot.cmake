# cmake -DSOURCE=<skeleton> -DDEST=<folder> -P LayDataRoot.cmake
# Copies the data-root skeleton into DEST, file by file, but only the files DEST does not have
# yet: settings a user changed while running from the build folder survive a rebuild.
file(GLOB_RECURSE files RELATIVE "${SOURCE}" LIST_DIRECTORIES false "${SOURCE}/*")
# GLOB_RECURSE skips hidden files by default on some versions; list the markers explicitly.
file(GLOB_RECURSE markers RELATIVE "${SOURCE}" LIST_DIRECTORIES false "${SOURCE}/*/.keep")
list(APPEND files ${markers})
list(REMOVE_DUPLICATES files)
foreach(f IN LISTS files)
    if(NOT EXISTS "${DEST}/${f}")
        get_filename_component(dir "${DEST}/${f}" DIRECTORY)
        file(MAKE_DIRECTORY "${dir}")
        file(COPY_FILE "${SOURCE}/${f}" "${DEST}/${f}")
    endif()
endforeach()
