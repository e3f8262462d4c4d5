# The capture walkthrough, the whole game played through off-screen. A full
# run writes several hundred large captures; the prefix lets only the title
# captures through, the first one of section 2 and the one section 22 takes
# after its saves, and a check afterwards looks at what the run left.

set(walkthrough_folder ${CMAKE_BINARY_DIR}/mode-runs/mode_capture_walkthrough)

# A run starts from an empty folder, so the check never sees older captures.
add_test(NAME mode_capture_walkthrough_clean COMMAND ${CMAKE_COMMAND} -E rm -rf ${walkthrough_folder})
set_tests_properties(mode_capture_walkthrough_clean PROPERTIES FIXTURES_SETUP walkthrough_folder)

quessar_game_test(mode_capture_walkthrough --capture ${walkthrough_folder})
set_tests_properties(mode_capture_walkthrough PROPERTIES
    ENVIRONMENT QUESSAR_CAPTURE_PREFIX=title
    FIXTURES_REQUIRED walkthrough_folder
    FIXTURES_SETUP walkthrough_run)

add_test(NAME mode_capture_walkthrough_captures
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${walkthrough_folder}
            "-DEXPECT_CAPTURES=title.bmp|title-continue.bmp"
            "-DEXPECT_ABSENT=opening-title.bmp|house.bmp|m9-start.bmp|slots-filled.bmp"
            -P ${CMAKE_CURRENT_LIST_DIR}/walkthrough_check.cmake)
set_tests_properties(mode_capture_walkthrough_captures PROPERTIES FIXTURES_REQUIRED walkthrough_run)
