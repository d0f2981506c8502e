# Replays folder discovery, recording folders, the live recording copy and the battle pipeline,
# against real files under Wine; the live copy runs against fake-game.exe writing as the game does.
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
    ${CMAKE_CURRENT_LIST_DIR}/capture/tool_arguments_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/capture/work_files_test.cpp
  LIBS kestrova_host_ui kestrova::replay fake_game_arguments press_key_names kestrova_test_support
  LABELS host_capture)
target_compile_definitions(host_capture_tests PRIVATE KESTROVA_CAPTURE_FIXTURES="${_capture_fixtures}")
add_dependencies(host_capture_tests capture_fixtures fake-game)

kestrova_test(NAME host_pipeline_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/pipeline/author_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pipeline/capture_steps_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pipeline/capture_worker_test.cpp
  LIBS kestrova_host_ui kestrova_test_support
  LABELS host_capture)
target_compile_definitions(host_pipeline_tests PRIVATE KESTROVA_CAPTURE_FIXTURES="${_capture_fixtures}")
unset(_capture_fixtures)

# F1 and the monitor through kestrova.exe itself: fake-game writes the battle, press-key presses F1
add_test(NAME host_capture_end_to_end
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/pipeline/capture_e2e_test.py
    --exe $<TARGET_FILE:kestrova>
    --fake-game $<TARGET_FILE:fake-game>
    --press-key $<TARGET_FILE:press-key>
    --wine-run ${PROJECT_SOURCE_DIR}/scripts/wine-run
    --artifacts ${CMAKE_BINARY_DIR}/artifacts)
# One set of hotkeys per desktop, and the Wine user's replays folder is shared with the console test.
# Keyboard input is desktop-wide too: in a full parallel run a press now and then did not reach the
# hotkey while other Wine programs ran, so this test runs alone.
set_tests_properties(host_capture_end_to_end PROPERTIES TIMEOUT 300 LABELS host_capture RESOURCE_LOCK global_hotkeys
  RUN_SERIAL TRUE)
