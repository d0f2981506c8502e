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
  LIBS kestrova_host_ui
  LABELS host_overlay)
target_include_directories(host_overlay_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/base)
# rows are written as designated initializers naming only the fields a case is about
target_compile_options(host_overlay_tests PRIVATE -Wno-missing-field-initializers)

# resources are per program, so the missing-picture path has a program of its own
kestrova_test(NAME host_overlay_icon_tests
  SOURCES ${_overlay}/icons_test.cpp ${_overlay}/icons_without_212.rc
  LIBS kestrova_host_ui
  LABELS host_overlay)
target_include_directories(host_overlay_icon_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/base)
unset(_overlay)
