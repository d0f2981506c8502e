# Replays folder discovery, recording folders and the live recording copy against real files under
# Wine; the live copy runs against fake-game.exe writing as the game does.
set(_capture_fixtures ${CMAKE_BINARY_DIR}/fixtures/capture)
add_custom_command(
  OUTPUT ${_capture_fixtures}/growing.wotreplay ${_capture_fixtures}/straddling.wotbreplay
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/capture/make_capture_fixtures.py ${_capture_fixtures}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/capture/make_capture_fixtures.py ${PROJECT_SOURCE_DIR}/tests/support/make_fixtures.py
  COMMENT "Capture fixtures (zipfile archives, a growing recording)")
add_custom_target(capture_fixtures DEPENDS ${_capture_fixtures}/growing.wotreplay)

kestrova_test(NAME host_capture_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/capture/archive_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/capture/live_copy_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/capture/recording_folder_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/capture/millisecond_stamp_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/capture/replays_discovery_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/capture/work_files_test.cpp
  LIBS kestrova_host_capture kestrova::replay kestrova_test_support
  LABELS host_capture)
target_compile_definitions(host_capture_tests PRIVATE KESTROVA_CAPTURE_FIXTURES="${_capture_fixtures}")
add_dependencies(host_capture_tests capture_fixtures fake-game)

unset(_capture_fixtures)
