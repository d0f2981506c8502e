# Tests of the core's services: settings, core log, HTTP client, statistics clients, tank databases.

# The Windows tests start the interpreter through Wine, so they get the real binary, not a launcher
# script that expects a Unix PATH.
execute_process(COMMAND ${Python3_EXECUTABLE} -c "import sys; print(sys.executable)"
  OUTPUT_VARIABLE KESTROVA_TEST_PYTHON OUTPUT_STRIP_TRAILING_WHITESPACE)

add_library(kestrova_services_test_support STATIC
  ${PROJECT_SOURCE_DIR}/tests/support/test_env.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/stats_server.cpp)
target_include_directories(kestrova_services_test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests/support)
target_link_libraries(kestrova_services_test_support PUBLIC kestrova::core_internal kestrova::json kestrova_test_support)
target_compile_definitions(kestrova_services_test_support PRIVATE
  KESTROVA_TEST_PYTHON="${KESTROVA_TEST_PYTHON}"
  KESTROVA_STATS_SERVER="${PROJECT_SOURCE_DIR}/tests/support/stats_server.py"
  KESTROVA_TEST_CA_DIR="${CMAKE_BINARY_DIR}/test-ca")
kestrova_warnings(kestrova_services_test_support)

kestrova_test(NAME core_services_config_tests
  SOURCES config/settings_test.cpp
  LIBS kestrova_services_test_support)
target_compile_definitions(core_services_config_tests PRIVATE
  KESTROVA_WG_API_HOST_NA="${KESTROVA_WG_API_HOST_NA}"
  KESTROVA_WG_APPLICATION_IDS_CSV="${KESTROVA_WG_APPLICATION_IDS_CSV}"
  KESTROVA_DEFAULT_TANK_DB_BASE="${KESTROVA_DEFAULT_TANK_DB_BASE}")

kestrova_test(NAME core_services_log_tests
  SOURCES log/core_log_test.cpp
  LIBS kestrova_services_test_support)

kestrova_test(NAME core_services_http_tests
  SOURCES http/http_client_test.cpp
  LIBS kestrova_services_test_support)

kestrova_test(NAME core_services_stats_tests
  SOURCES stats/stats_response_test.cpp stats/statistics_test.cpp stats/tank_statistics_test.cpp
          stats/rating_test.cpp
  LIBS kestrova_services_test_support)

kestrova_test(NAME core_services_tank_db_tests
  SOURCES tank_db/tank_db_parser_test.cpp tank_db/tank_database_test.cpp
  LIBS kestrova_services_test_support)

# WinHTTP trusts the system store only. Under Wine that is the private prefix's, so the test CA goes
# into its machine Root store once per run, before any test named "Https..." (fixture test_ca).
if(WIN32)
  add_executable(test_ca_setup http/test_ca_setup.cpp)
  target_link_libraries(test_ca_setup PRIVATE kestrova_services_test_support crypt32)
  kestrova_warnings(test_ca_setup)
  add_test(NAME core_services_test_ca COMMAND test_ca_setup)
  set_tests_properties(core_services_test_ca PROPERTIES FIXTURES_SETUP test_ca TIMEOUT 120)
  set(_https_properties ${CMAKE_CURRENT_BINARY_DIR}/https_tests_properties.cmake)
  file(WRITE ${_https_properties}
    "foreach(t IN LISTS core_services_http_tests_TESTS core_services_stats_tests_TESTS core_services_tank_db_tests_TESTS)\n"
    "  if(t MATCHES \"\\\\.Https\")\n"
    "    set_tests_properties(\"\${t}\" PROPERTIES FIXTURES_REQUIRED test_ca)\n"
    "  endif()\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_https_properties})
  unset(_https_properties)
endif()
