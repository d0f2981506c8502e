# The console toolkit: its texts, redirected input, and clear_screen and read_line in a real
# console, through a probe run in a tmux pane under Wine.
kestrova_test(NAME host_console_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/l10n/temp_data_folder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/console/console_text_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/console/redirected_input_test.cpp
  LIBS kestrova_host_console kestrova_host_build_settings kestrova_test_support
  LABELS host_console)
target_include_directories(host_console_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/l10n)

add_executable(l10n_console_probe ${CMAKE_CURRENT_LIST_DIR}/console/console_probe.cpp)
kestrova_warnings(l10n_console_probe)
target_link_options(l10n_console_probe PRIVATE -municode)
target_link_libraries(l10n_console_probe PRIVATE kestrova_host_console)
add_test(NAME host_l10n_console
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/console/console_probe_test.py
    --exe $<TARGET_FILE:l10n_console_probe>
    --wine-run ${PROJECT_SOURCE_DIR}/scripts/wine-run)
set_tests_properties(host_l10n_console PROPERTIES TIMEOUT 120 LABELS host_console)
