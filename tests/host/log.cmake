# The host's log and its data folder.
kestrova_test(NAME host_log_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/log/host_log_test.cpp ${CMAKE_CURRENT_LIST_DIR}/log/data_folder_test.cpp
  LIBS kestrova_host_log kestrova_test_support LABELS host_log)
target_include_directories(host_log_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
# Wine gives a program a console only when it runs on a terminal, which ctest's pipes are not:
# run the console colour test once more on a pseudo-terminal, where it must not skip.
find_program(KESTROVA_SCRIPT_PROGRAM script REQUIRED)
add_test(NAME HostLog.LogMessageColoursConsoleText.OnATerminal
  COMMAND ${KESTROVA_SCRIPT_PROGRAM} -qec
    "${PROJECT_SOURCE_DIR}/scripts/wine-run $<TARGET_FILE:host_log_tests> --gtest_filter=HostLog.LogMessageColoursConsoleText --gtest_color=no"
    /dev/null)
set_tests_properties(HostLog.LogMessageColoursConsoleText.OnATerminal PROPERTIES
  ENVIRONMENT KESTROVA_REQUIRE_CONSOLE=1 LABELS host_log TIMEOUT 120)
