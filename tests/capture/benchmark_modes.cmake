# The battle benchmark and the desktop test need a real window: each runs on
# the run's virtual display with SDL's software renderer, and a script checks
# its exit code and the files it left.

set(QUESSAR_WINDOW_MODE_CHECK ${CMAKE_CURRENT_LIST_DIR}/check_window_mode.cmake)

# quessar_window_mode_run(<name> CHECK <kind> ARGS <arg>... [SETTINGS <-Dsetting>...])
function(quessar_window_mode_run name)
    cmake_parse_arguments(RUN "" "CHECK" "ARGS;SETTINGS" ${ARGN})
    set(folder ${CMAKE_BINARY_DIR}/mode-runs/${name})
    list(JOIN QUESSAR_ON_display "|" display)
    list(JOIN RUN_ARGS "|" arguments)
    string(REPLACE "@FOLDER@" "${folder}" arguments "${arguments}")
    add_test(NAME ${name}
        COMMAND ${CMAKE_COMMAND} "-DRUN=${display}|${QUESSAR_INSTALLED_LAUNCHER}|${arguments}"
                "-DFOLDER=${folder}" "-DCHECK=${RUN_CHECK}" ${RUN_SETTINGS} -P ${QUESSAR_WINDOW_MODE_CHECK})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "SDL_RENDER_DRIVER=software" TIMEOUT 300)
    quessar_windowed_test(${name} display)
endfunction()

# The player's own unit limit, given as the fourth argument, 250 units and the
# full map: 1,200 frames, and 800 on the full map.
quessar_window_mode_run(mode_battle_benchmark CHECK battle ARGS --battle-test @FOLDER@ - 40 SETTINGS -DROWS=1200)
quessar_window_mode_run(mode_battle_benchmark_250 CHECK battle ARGS --battle-test @FOLDER@ - 250 SETTINGS -DROWS=1200)
quessar_window_mode_run(mode_battle_benchmark_full_map CHECK battle ARGS --battle-test @FOLDER@ - -1
    SETTINGS -DROWS=800)

quessar_window_mode_run(mode_battle_benchmark_bad_size CHECK battle-error ARGS --battle-test @FOLDER@ --vsync x
    SETTINGS "-DERROR=invalid stoi argument")

quessar_window_mode_run(mode_desktop_test CHECK desktop ARGS --desktop-test @FOLDER@)

# Under ThreadSanitizer, missions started as a player starts them in a real
# window on the run's virtual display: the briefing with the land drawn on the
# workers and the music read ahead, then the battle's preparation. It checks
# that the run ends well; the sanitizer checks the threads.
if(QUESSAR_TSAN)
    add_test(NAME tsan_mission_start
        COMMAND ${QUESSAR_ON_display} $<TARGET_FILE:capture_preparation_bench>
                --runs 1 --case mission1 ${QUESSAR_INSTALL_DIR})
    set_tests_properties(tsan_mission_start PROPERTIES ENVIRONMENT "SDL_RENDER_DRIVER=software" TIMEOUT 1800)
    quessar_windowed_test(tsan_mission_start display)
endif()
