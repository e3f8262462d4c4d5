# The capture walkthrough, the whole game played through off-screen: every
# capture it writes is held against its approved copy, and a check afterwards
# looks at what else the run left.

include(${CMAKE_CURRENT_LIST_DIR}/approved_captures.cmake)

set(walkthrough_folder ${CMAKE_BINARY_DIR}/mode-runs/mode_capture_walkthrough)

# A run starts from an empty folder, so the checks never see older captures.
add_test(NAME mode_capture_walkthrough_clean COMMAND ${CMAKE_COMMAND} -E rm -rf ${walkthrough_folder})
set_tests_properties(mode_capture_walkthrough_clean PROPERTIES FIXTURES_SETUP mode_capture_walkthrough_clean)

quessar_game_test(mode_capture_walkthrough --capture ${walkthrough_folder})
set_tests_properties(mode_capture_walkthrough PROPERTIES
    ENVIRONMENT_MODIFICATION "QUESSAR_CAPTURE_PREFIX=unset:"
    FIXTURES_REQUIRED mode_capture_walkthrough_clean
    FIXTURES_SETUP mode_capture_walkthrough_run)

add_test(NAME mode_capture_walkthrough_captures
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${walkthrough_folder}
            "-DEXPECT_CAPTURES=title.bmp|title-continue.bmp|slots-filled.bmp"
            -P ${CMAKE_CURRENT_LIST_DIR}/walkthrough_check.cmake)
set_tests_properties(mode_capture_walkthrough_captures PROPERTIES FIXTURES_REQUIRED mode_capture_walkthrough_run)

quessar_approved_captures(walkthrough RUN mode_capture_walkthrough FOLDER ${walkthrough_folder} MODE --capture)
