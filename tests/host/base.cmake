# Tests of kestrova_host_settings (windows build only, run under Wine).
set(_base ${CMAKE_CURRENT_LIST_DIR}/base)
kestrova_test(NAME host_json_tests
  SOURCES ${_base}/minjson_reader_test.cpp ${_base}/minjson_writer_test.cpp
  LIBS kestrova_host_settings kestrova_test_support LABELS host_base)
kestrova_test(NAME host_settings_tests
  SOURCES ${_base}/setting_rules_test.cpp ${_base}/config_file_test.cpp ${_base}/settings_store_test.cpp
  LIBS kestrova_host_settings kestrova_test_support LABELS host_base)
kestrova_test(NAME host_log_tests
  SOURCES ${_base}/host_log_test.cpp ${_base}/data_folder_test.cpp
  LIBS kestrova_host_settings kestrova_test_support LABELS host_base)
kestrova_test(NAME host_win32_tests
  SOURCES ${_base}/handles_test.cpp
  LIBS kestrova_host_settings kestrova_test_support LABELS host_base)
# Wine gives a program a console only when it runs on a terminal, which ctest's pipes are not:
# run the console colour test once more on a pseudo-terminal, where it must not skip.
find_program(KESTROVA_SCRIPT_PROGRAM script REQUIRED)
add_test(NAME HostLog.LogMessageColoursConsoleText.OnATerminal
  COMMAND ${KESTROVA_SCRIPT_PROGRAM} -qec
    "${PROJECT_SOURCE_DIR}/scripts/wine-run $<TARGET_FILE:host_log_tests> --gtest_filter=HostLog.LogMessageColoursConsoleText --gtest_color=no"
    /dev/null)
set_tests_properties(HostLog.LogMessageColoursConsoleText.OnATerminal PROPERTIES
  ENVIRONMENT KESTROVA_REQUIRE_CONSOLE=1 LABELS host_base TIMEOUT 120)
unset(_base)

# config.json's application ids handed to the core at start-up, seen by the scripted statistics
# server at the other end of a real export
kestrova_test(NAME host_application_ids_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/base/application_ids_test.cpp
  LIBS kestrova_host_settings kestrova::core kestrova_services_test_support LABELS host_base)
