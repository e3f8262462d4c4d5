# The combat, collapse, impact, repair and weapons fixtures, run off-screen
# from the packed installation. Each mode runs as four tests: its output
# folder is emptied, the run must exit 0, a check then finds every capture
# the run must write (and nothing past the clip's last frame), and the
# captures are held against their approved copies (of the clip, every
# twentieth frame and the last).

include(${CMAKE_CURRENT_LIST_DIR}/approved_captures.cmake)
set(QUESSAR_FIXTURE_CHECK ${CMAKE_CURRENT_LIST_DIR}/check_fixture_outputs.cmake)

# quessar_fixture_run(<name> <option> SET <approved set> FILES <file>...
#                     [ABSENT <file>...] [APPROVED <capture>...])
function(quessar_fixture_run name option)
    cmake_parse_arguments(PARSE_ARGV 2 run "" "SET" "FILES;ABSENT;APPROVED")
    set(folder ${CMAKE_BINARY_DIR}/mode-runs/${name})
    add_test(NAME ${name}_clean COMMAND ${CMAKE_COMMAND} -E rm -rf ${folder})
    set_tests_properties(${name}_clean PROPERTIES FIXTURES_SETUP ${name}_clean)

    quessar_game_test(${name} ${option} ${folder})
    # An inherited capture prefix would hold back the stills the check looks for.
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ${name}_clean FIXTURES_SETUP ${name}_run
        ENVIRONMENT_MODIFICATION "QUESSAR_CAPTURE_PREFIX=unset:" TIMEOUT 300)

    string(REPLACE ";" "," files "${run_FILES}")
    string(REPLACE ";" "," absent "${run_ABSENT}")
    add_test(NAME ${name}_captures COMMAND ${CMAKE_COMMAND} -DFOLDER=${folder} -DFILES=${files}
        -DABSENT=${absent} -P ${QUESSAR_FIXTURE_CHECK})
    set_tests_properties(${name}_captures PROPERTIES FIXTURES_REQUIRED ${name}_run)

    set(only "")
    if(run_APPROVED)
        set(only ONLY ${run_APPROVED})
    endif()
    quessar_approved_captures(${run_SET} RUN ${name} FOLDER ${folder} MODE ${option} ${only})
endfunction()

quessar_fixture_run(mode_collapse_test --collapse-test SET collapse
    FILES rockets.bmp sonic.bmp collapse.bmp debris.bmp crater.bmp)

set(clip_frames "")
foreach(i RANGE 219)
    list(APPEND clip_frames frame${i}.bmp)
endforeach()
set(approved_frames frame219.bmp)
foreach(i RANGE 0 219 20)
    list(APPEND approved_frames frame${i}.bmp)
endforeach()
quessar_fixture_run(mode_combat_clip --combat-clip SET combat-clip FILES sounds.txt ${clip_frames} ABSENT frame220.bmp
    APPROVED ${approved_frames})

quessar_fixture_run(mode_impact_test --impact-test SET impact
    FILES contact.bmp ejecta.bmp settling.bmp pits.bmp battle.bmp survey.bmp)

quessar_fixture_run(mode_repair_test --repair-test SET repair FILES repair-160.bmp repair-104.bmp repair-48.bmp)

set(weapons_captures "")
foreach(group rifles troopers vehicles armor rockets turrets)
    list(APPEND weapons_captures ${group}-launch.bmp ${group}-flight.bmp)
endforeach()
list(APPEND weapons_captures palace-aim.bmp palace-launch.bmp palace-flight.bmp palace-split.bmp
    palace-burst.bmp palace-smoke.bmp recharge.bmp paving.bmp turn-launch.bmp turn-flight.bmp)
foreach(pad mill port palace-port)
    foreach(stage approach turn dock wait contact lift)
        list(APPEND weapons_captures ${pad}-${stage}.bmp)
    endforeach()
endforeach()
quessar_fixture_run(mode_weapons_test --weapons-test SET weapons FILES ${weapons_captures})
