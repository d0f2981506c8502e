# The host's pure rules, natively under the sanitizers.
kestrova_test(NAME host_rules_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/rules/archive_scan_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rules/monitor_state_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rules/names_test.cpp
  LIBS kestrova_host_capture_rules kestrova_host_pipeline_rules
  LABELS host_rules)
