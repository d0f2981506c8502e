# The overlay: its pure model, layout and store rules, the watcher, the icons, and its real windows
# under Wine and Xvfb (Windows build).
set(_overlay ${CMAKE_CURRENT_LIST_DIR}/overlay)
kestrova_test(NAME host_overlay_tests
  SOURCES
    ${_overlay}/player_row_test.cpp
    ${_overlay}/table_model_test.cpp
    ${_overlay}/cell_text_test.cpp
    ${_overlay}/colors_test.cpp
    ${_overlay}/table_layout_test.cpp
    ${_overlay}/overlay_store_test.cpp
    ${_overlay}/overlay_display_test.cpp
  LIBS kestrova_host_overlay kestrova_test_support
  LABELS host_overlay)
target_include_directories(host_overlay_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
# rows are written as designated initializers naming only the fields a case is about
target_compile_options(host_overlay_tests PRIVATE -Wno-missing-field-initializers)

# resources are per program, so the missing-picture path has a program of its own
kestrova_test(NAME host_overlay_icon_tests
  SOURCES ${_overlay}/icons_test.cpp ${_overlay}/icons_without_212.rc
  LIBS kestrova_host_overlay kestrova_test_support
  LABELS host_overlay)
target_include_directories(host_overlay_icon_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
unset(_overlay)

# The real windows: a harness program runs the overlay and takes commands, the driver takes
# screenshots of the Xvfb display and probes their pixels. Screenshots stay under artifacts/.
add_executable(overlay_harness ${CMAKE_CURRENT_LIST_DIR}/overlay/overlay_harness.cpp
  ${PROJECT_SOURCE_DIR}/host/overlay/resources/overlay_icons.rc)
kestrova_warnings(overlay_harness)
target_link_options(overlay_harness PRIVATE -municode)
target_link_libraries(overlay_harness PRIVATE kestrova_host_pipeline)
add_test(NAME host_overlay_windows
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/overlay/overlay_window_test.py
    --harness $<TARGET_FILE:overlay_harness>
    --wine-run ${PROJECT_SOURCE_DIR}/scripts/wine-run
    --artifacts ${CMAKE_BINARY_DIR}/artifacts/overlay)
# one desktop: the windows of two runs would cover each other in the screenshots
set_tests_properties(host_overlay_windows PROPERTIES TIMEOUT 300 LABELS host_overlay RESOURCE_LOCK xvfb_desktop)

# OverlayThread, F2 (pipeline/) and the window region in this process, with real windows on the
# test display
kestrova_test(NAME host_overlay_thread_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/overlay/overlay_thread_test.cpp
  LIBS kestrova_host_pipeline kestrova_test_support
  LABELS host_overlay
  RESOURCE_LOCK xvfb_desktop)
target_include_directories(host_overlay_thread_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_options(host_overlay_thread_tests PRIVATE -Wno-missing-field-initializers)
