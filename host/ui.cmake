# Menus, start-up and the hotkey loop, the capture, pipeline and overlay entry points they call,
# and the kestrova.exe executable.

add_library(kestrova_host_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/menus/about_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menus/display_fields_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menus/language_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menus/main_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menus/menu_output.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menus/menu_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menus/run_setup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menus/settings_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup/hotkey_loop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup/hotkeys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup/privileges.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capture/archive_entry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capture/copied_bytes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capture/legacy_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capture/live_copy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capture/millisecond_stamp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capture/recording_folder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capture/replays_candidates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capture/replays_folder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capture/work_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pipeline/battle_monitor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pipeline/capture_players.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pipeline/capture_steps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pipeline/mark_author.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pipeline/pipeline_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overlay/overlay_thread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overlay/start_overlay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overlay/toggle_overlay.cpp)
kestrova_warnings(kestrova_host_ui)
target_include_directories(kestrova_host_ui PUBLIC ${CMAKE_CURRENT_LIST_DIR})
# shell32: the Documents known folder for the Lesta replays folder
target_link_libraries(kestrova_host_ui PUBLIC kestrova_host_l10n kestrova_host_base kestrova_host_rules kestrova_core shell32)

enable_language(RC)
set(kestrova_resources ${CMAKE_CURRENT_LIST_DIR}/resources)
set_source_files_properties(${kestrova_resources}/kestrova.rc PROPERTIES
  OBJECT_DEPENDS "${kestrova_resources}/kestrova.manifest;${kestrova_resources}/kestrova.ico")

add_executable(kestrova
  ${CMAKE_CURRENT_LIST_DIR}/startup/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup/startup.cpp
  ${kestrova_resources}/kestrova.rc)
kestrova_warnings(kestrova)
# the wide entry point; the toolchain already links everything statically
target_link_options(kestrova PRIVATE -municode)
target_link_libraries(kestrova PRIVATE kestrova_host_ui kestrova_core)
