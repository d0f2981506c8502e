# The pure rules of capture/ and pipeline/, natively under the sanitizers.
kestrova_test(NAME host_capture_rules_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/capture/archive_scan_test.cpp ${CMAKE_CURRENT_LIST_DIR}/capture/names_test.cpp
  LIBS kestrova_host_capture_rules
  LABELS host_rules)
kestrova_test(NAME host_pipeline_rules_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pipeline/monitor_state_test.cpp ${CMAKE_CURRENT_LIST_DIR}/pipeline/author_nick_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pipeline/session_ledger_test.cpp
  LIBS kestrova_host_pipeline_rules
  LABELS host_rules)
