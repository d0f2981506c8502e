# Tests of kestrova_host_base (windows build only, run under Wine).
set(_base ${CMAKE_CURRENT_LIST_DIR}/base)
kestrova_test(NAME host_json_tests
  SOURCES ${_base}/minjson_reader_test.cpp ${_base}/minjson_writer_test.cpp
  LIBS kestrova_host_base LABELS host_base)
kestrova_test(NAME host_settings_tests
  SOURCES ${_base}/setting_rules_test.cpp ${_base}/config_file_test.cpp ${_base}/settings_store_test.cpp
  LIBS kestrova_host_base LABELS host_base)
kestrova_test(NAME host_log_tests
  SOURCES ${_base}/host_log_test.cpp ${_base}/banner_filter_test.cpp ${_base}/data_folder_test.cpp
  LIBS kestrova_host_base LABELS host_base)
kestrova_test(NAME host_win32_tests
  SOURCES ${_base}/handles_test.cpp
  LIBS kestrova_host_base LABELS host_base)
unset(_base)
