# The settings rules and store, and config.json's application ids handed to the core at start-up,
# seen by the scripted statistics server at the other end of a real export.
set(_settings ${CMAKE_CURRENT_LIST_DIR}/settings)
kestrova_test(NAME host_settings_tests
  SOURCES ${_settings}/setting_rules_test.cpp ${_settings}/config_file_test.cpp ${_settings}/settings_store_test.cpp
    ${_settings}/application_ids_test.cpp ${_settings}/hotkey_settings_test.cpp ${_settings}/publishers_test.cpp
  LIBS kestrova_host_settings kestrova::core kestrova_services_test_support kestrova_test_support
  LABELS host_settings)
target_include_directories(host_settings_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
unset(_settings)
