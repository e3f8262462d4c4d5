# The game as a player starts it, in a shown window on the run's virtual
# desktop, whose window manager maximises, restores and minimises it: the
# title bar's double click and caption buttons, pressed through the X server.
set(title_bar_folder ${CMAKE_BINARY_DIR}/mode-runs/window_title_bar)
add_test(NAME window_title_bar
    COMMAND ${QUESSAR_ON_desktop} ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/title_bar_clicks.py
            ${QUESSAR_INSTALLED_LAUNCHER} ${title_bar_folder})
set_tests_properties(window_title_bar PROPERTIES TIMEOUT 300)
quessar_windowed_test(window_title_bar desktop)
