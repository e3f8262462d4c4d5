# Short runs of the harness's own modes: the audio test, the start-up, zoom,
# preview and pan timings, the objectives walk and the installer art. Each
# run checks its exit code and the files it must leave.

set(QUESSAR_RUN_MODE ${CMAKE_CURRENT_LIST_DIR}/run_mode.cmake)
set(QUESSAR_MODE_RUNS ${CMAKE_BINARY_DIR}/mode-runs)

# Writes the saved battle the pan test starts from, with the game's own save code.
add_executable(make_pan_save ${CMAKE_CURRENT_LIST_DIR}/pan_save/make_pan_save.cpp)
quessar_target_defaults(make_pan_save)
target_link_libraries(make_pan_save PRIVATE quessar_data)

# quessar_mode_run(<name> COMMAND <arg>... [PREPARE <arg>...] [CHECKS <-Dsetting>...])
function(quessar_mode_run name)
    cmake_parse_arguments(RUN "" "" "COMMAND;PREPARE;CHECKS" ${ARGN})
    list(JOIN RUN_COMMAND "|" command)
    list(JOIN RUN_PREPARE "|" prepare)
    add_test(NAME ${name}
        COMMAND ${CMAKE_COMMAND} "-DMODE_COMMAND=${command}" "-DMODE_PREPARE=${prepare}"
                "-DMODE_OUTPUT=${QUESSAR_MODE_RUNS}/${name}" ${RUN_CHECKS} -P ${QUESSAR_RUN_MODE})
endfunction()

quessar_game_test(mode_audio_test --audio-test)

set(startup_folder ${QUESSAR_MODE_RUNS}/mode_startup_profile)
quessar_mode_run(mode_startup_profile
    PREPARE ${CMAKE_COMMAND} -E make_directory ${startup_folder}
    COMMAND ${QUESSAR_ON_display} ${QUESSAR_INSTALLED_LAUNCHER} --startup-test ${startup_folder}/startup.csv
    CHECKS "-DEXPECT_LINES=startup.csv=2"
           "-DEXPECT_HEADERS=startup.csv=renderer,videoMs,rendererMs,firstFrameMs,audioReadyMs")
quessar_windowed_test(mode_startup_profile display)

quessar_mode_run(mode_startup_missing_folder
    COMMAND ${QUESSAR_ON_display} ${QUESSAR_INSTALLED_LAUNCHER} --startup-test
            ${QUESSAR_MODE_RUNS}/mode_startup_missing_folder/missing/startup.csv
    CHECKS -DEXPECT_EXIT=1 "-DEXPECT_STDERR=Cannot write startup profile")
quessar_windowed_test(mode_startup_missing_folder display)

set(zoom_folder ${QUESSAR_MODE_RUNS}/mode_zoom_test)
quessar_mode_run(mode_zoom_test
    COMMAND ${QUESSAR_INSTALLED_LAUNCHER} --zoom-test ${zoom_folder}
    CHECKS "-DEXPECT_LINES=zoom.csv=58" "-DEXPECT_HEADERS=zoom.csv=pass,step,zoom,milliseconds,pcmQueued")

set(preview_folder ${QUESSAR_MODE_RUNS}/mode_preview_test)
quessar_mode_run(mode_preview_test
    COMMAND ${QUESSAR_INSTALLED_LAUNCHER} --preview-test ${preview_folder}
    CHECKS "-DEXPECT_HEADERS=previews.csv=renderer,prepareMs,portraits")

set(pan_folder ${QUESSAR_MODE_RUNS}/mode_pan_test)
quessar_mode_run(mode_pan_test
    PREPARE $<TARGET_FILE:make_pan_save> ${QUESSAR_GAME_DIR} ${pan_folder}
    COMMAND ${QUESSAR_ON_display} ${QUESSAR_INSTALLED_LAUNCHER} --pan-test ${pan_folder}
    CHECKS "-DEXPECT_LINES=pan.csv=560"
           "-DEXPECT_HEADERS=pan.csv=pass,step,x,y,ms,house,level,zoom,width,height,renderer")
quessar_windowed_test(mode_pan_test display)

# Without the save the load is checked before the header is written.
quessar_mode_run(mode_pan_test_without_save
    PREPARE ${CMAKE_COMMAND} -E make_directory ${QUESSAR_MODE_RUNS}/mode_pan_test_without_save
    COMMAND ${QUESSAR_ON_display} ${QUESSAR_INSTALLED_LAUNCHER} --pan-test ${QUESSAR_MODE_RUNS}/mode_pan_test_without_save
    CHECKS -DEXPECT_EXIT=1 "-DEXPECT_STDERR=Expected saves/slot1.sav in test folder" "-DEXPECT_LINES=pan.csv=0")
quessar_windowed_test(mode_pan_test_without_save display)

set(objective_pictures "0-1.bmp|0-2.bmp|0-9.bmp|1-8.bmp|hud.bmp")
quessar_mode_run(mode_objectives_test
    COMMAND ${QUESSAR_INSTALLED_LAUNCHER} --objectives-test ${QUESSAR_MODE_RUNS}/mode_objectives_test
    CHECKS "-DEXPECT_FILES=${objective_pictures}")

set(slides "slide0.bmp|slide1.bmp|slide2.bmp|slide3.bmp|slide4.bmp")
quessar_mode_run(mode_installer_art
    COMMAND ${QUESSAR_INSTALLED_LAUNCHER} --installer-art ${QUESSAR_MODE_RUNS}/mode_installer_art
    CHECKS "-DEXPECT_FILES=${slides}")

# The capture prefix holds back harness captures but never the slides.
quessar_mode_run(mode_installer_art_with_prefix
    COMMAND ${QUESSAR_INSTALLED_LAUNCHER} --installer-art ${QUESSAR_MODE_RUNS}/mode_installer_art_with_prefix
    CHECKS -DMODE_PREFIX=none- "-DEXPECT_FILES=${slides}")
quessar_mode_run(mode_objectives_test_with_prefix
    COMMAND ${QUESSAR_INSTALLED_LAUNCHER} --objectives-test ${QUESSAR_MODE_RUNS}/mode_objectives_test_with_prefix
    CHECKS -DMODE_PREFIX=0- "-DEXPECT_FILES=0-1.bmp|0-2.bmp|0-9.bmp" "-DEXPECT_ABSENT=1-8.bmp|hud.bmp")

# The collapse stills are held back by the prefix; the run still ends with its checks passed.
quessar_mode_run(mode_collapse_test_with_prefix
    COMMAND ${QUESSAR_INSTALLED_LAUNCHER} --collapse-test ${QUESSAR_MODE_RUNS}/mode_collapse_test_with_prefix
    CHECKS -DMODE_PREFIX=none- "-DEXPECT_ABSENT=rockets.bmp|sonic.bmp|collapse.bmp|debris.bmp|crater.bmp")
