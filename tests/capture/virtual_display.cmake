# The virtual X displays of a test run, each one started once by a fixture
# and stopped after the last test that needs it, pass or fail:
#   display  a bare Xvfb for the modes that run in a real, hidden window;
#   desktop  an Xvfb with a window manager, for the tests that need one to
#            maximise and minimise a shown window. It is a display of its own
#            so that the manager never stacks, focuses or places the other
#            tests' windows.
# Every windowed test carries the label "windowed".

set(QUESSAR_DISPLAY_SCRIPT ${PROJECT_SOURCE_DIR}/tests/support/virtual_display.py)

# quessar_virtual_display(<kind> [<start argument>...])
function(quessar_virtual_display kind)
    set(folder ${CMAKE_BINARY_DIR}/virtual-displays/${kind})
    add_test(NAME virtual_${kind}_start COMMAND ${Python3_EXECUTABLE} ${QUESSAR_DISPLAY_SCRIPT} start ${folder} ${ARGN})
    add_test(NAME virtual_${kind}_stop COMMAND ${Python3_EXECUTABLE} ${QUESSAR_DISPLAY_SCRIPT} stop ${folder})
    set_tests_properties(virtual_${kind}_start PROPERTIES FIXTURES_SETUP virtual_${kind} LABELS windowed TIMEOUT 90)
    set_tests_properties(virtual_${kind}_stop PROPERTIES FIXTURES_CLEANUP virtual_${kind} LABELS windowed TIMEOUT 60)
    # The command prefix that runs a program on this display.
    set(QUESSAR_ON_${kind} ${Python3_EXECUTABLE} ${QUESSAR_DISPLAY_SCRIPT} run ${folder} PARENT_SCOPE)
endfunction()

quessar_virtual_display(display)
quessar_virtual_display(desktop --window-manager --screen 1600x1000x24)

# quessar_windowed_test(<test> <display|desktop>): the test runs its program
# through QUESSAR_ON_<kind> and needs that display's fixture.
function(quessar_windowed_test test kind)
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED virtual_${kind})
    set_property(TEST ${test} APPEND PROPERTY LABELS windowed)
    # The display's X11, D-Bus and GL libraries leave allocations of their own
    # behind at exit, so the sanitizers' leak check stays off there.
    if(QUESSAR_SANITIZE)
        set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
    endif()
endfunction()
