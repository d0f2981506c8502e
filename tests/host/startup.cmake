# Start-up, the hotkeys and the kestrova.exe console dialogue (Windows build, under Wine).

# Global hotkeys are one set per desktop, shared by every process of the wineserver: the tests that
# register real ones hold the "global_hotkeys" lock so that they do not take each other's keys.
# The same binary reads back the resources linked into kestrova.exe.
kestrova_test(NAME host_startup_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/startup/hotkeys_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/startup/hotkeys_system_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/startup/resources_test.cpp
  LIBS kestrova_host_startup kestrova_host_build_settings version
  LABELS host_startup
  RESOURCE_LOCK global_hotkeys)

# stands in for another program holding F1; the system test starts it from its own folder
add_executable(hotkey_holder ${CMAKE_CURRENT_LIST_DIR}/startup/hotkey_holder.cpp)
kestrova_warnings(hotkey_holder)
target_link_options(hotkey_holder PRIVATE -municode)
add_dependencies(host_startup_tests hotkey_holder kestrova)

# the whole console dialogue of kestrova.exe in a tmux pane; its Run reaches the hotkey loop
add_test(NAME host_ui_console
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/startup/console_test.py
    --exe $<TARGET_FILE:kestrova>
    --wine-run ${PROJECT_SOURCE_DIR}/scripts/wine-run
    --artifacts ${CMAKE_BINARY_DIR}/artifacts)
set_tests_properties(host_ui_console PROPERTIES TIMEOUT 300 LABELS host_startup RESOURCE_LOCK global_hotkeys)

# config.json's application ids taken at start-up and masked in log.txt and on screen
add_test(NAME host_ui_application_ids
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/startup/application_ids_console_test.py
    --exe $<TARGET_FILE:kestrova>
    --wine-run ${PROJECT_SOURCE_DIR}/scripts/wine-run
    --artifacts ${CMAKE_BINARY_DIR}/artifacts)
set_tests_properties(host_ui_application_ids PROPERTIES TIMEOUT 120 LABELS host_startup)

# kestrova.exe with its input and output redirected to files: the whole dialogue in the output, and
# the end of the input ending every prompt loop as Exit does
add_test(NAME host_ui_redirected
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/startup/redirected_test.py
    --exe $<TARGET_FILE:kestrova>
    --wine-run ${PROJECT_SOURCE_DIR}/scripts/wine-run
    --artifacts ${CMAKE_BINARY_DIR}/artifacts)
set_tests_properties(host_ui_redirected PROPERTIES TIMEOUT 300 LABELS host_startup)


# `make run` without a display: a private one for the run (a Wine prefix of its own, kept in the build
# folder, so that the suite's wineserver is not touched)
add_test(NAME scripts_run_without_display
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/scripts/run_kestrova_test.py
          ${CMAKE_BINARY_DIR}/run-kestrova-prefix)
set_tests_properties(scripts_run_without_display PROPERTIES LABELS host_startup TIMEOUT 240)
