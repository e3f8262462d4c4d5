# Damages a copy of the packed installation in each way below and checks that
# the game then refuses to start, with the release error and exit code 1.
#   cmake -DINSTALLATION=<root> -DSCRATCH=<folder> -P damaged_installation_test.cmake

foreach(damage files receipt)
    file(REMOVE_RECURSE ${SCRATCH})
    file(COPY ${INSTALLATION}/ DESTINATION ${SCRATCH})
    file(GLOB version_folders LIST_DIRECTORIES true ${SCRATCH}/versions/*)
    list(LENGTH version_folders count)
    if(NOT count EQUAL 1)
        message(FATAL_ERROR "expected one version folder in ${INSTALLATION}")
    endif()
    if(damage STREQUAL "files")
        # One character of the file list changed: its digest no longer matches the receipt.
        file(READ ${version_folders}/files list)
        string(SUBSTRING "${list}" 1 -1 rest)
        file(WRITE ${version_folders}/files "X${rest}")
    else()
        file(REMOVE ${version_folders}/receipt)
    endif()
    execute_process(COMMAND ${SCRATCH}/Quessar --audio-test
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
    if(NOT result EQUAL 1 OR NOT error STREQUAL "Invalid or incomplete Quessar release\n")
        message(FATAL_ERROR "damaged ${damage}: exit ${result}, stderr '${error}', stdout '${output}'")
    endif()
endforeach()
file(REMOVE_RECURSE ${SCRATCH})
