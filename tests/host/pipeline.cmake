# The battle pipeline: its steps against real files, and F1 and the monitor through kestrova.exe.
kestrova_test(NAME host_pipeline_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/pipeline/author_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pipeline/battle_monitor_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pipeline/capture_steps_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pipeline/capture_worker_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pipeline/tank_pass_test.cpp
  LIBS kestrova_host_pipeline kestrova::sqlite kestrova_services_test_support kestrova_test_support
  LABELS host_pipeline)
target_compile_definitions(host_pipeline_tests PRIVATE KESTROVA_CAPTURE_FIXTURES="${CMAKE_BINARY_DIR}/fixtures/capture")
target_include_directories(host_pipeline_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})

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
set_tests_properties(host_capture_end_to_end PROPERTIES TIMEOUT 300 LABELS host_pipeline RESOURCE_LOCK global_hotkeys
  RUN_SERIAL TRUE)

# The session against the scripted statistics service: real exports into a real history
kestrova_test(NAME host_session_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pipeline/session_tracker_test.cpp
  LIBS kestrova_host_pipeline kestrova::core kestrova::sqlite kestrova_services_test_support kestrova_test_support
  LABELS host_pipeline)

# session.html: its text, and the writer's thread against real files
kestrova_test(NAME host_session_page_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pipeline/session_page_test.cpp
  LIBS kestrova_host_pipeline kestrova_test_support
  LABELS host_pipeline)

# session.html written under Wine by the host's writer, then opened in headless chromium
add_executable(session_page_probe ${CMAKE_CURRENT_LIST_DIR}/pipeline/session_page_probe.cpp)
kestrova_warnings(session_page_probe)
target_link_options(session_page_probe PRIVATE -municode)
target_link_libraries(session_page_probe PRIVATE kestrova_host_pipeline)
add_test(NAME host_session_page_browser
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/pipeline/session_page_browser_test.py
    --probe $<TARGET_FILE:session_page_probe>
    --wine-run ${PROJECT_SOURCE_DIR}/scripts/wine-run
    --artifacts ${CMAKE_BINARY_DIR}/artifacts/session_page)
set_tests_properties(host_session_page_browser PROPERTIES TIMEOUT 300 LABELS host_pipeline)
