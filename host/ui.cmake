# Menus, start-up and the hotkey loop, the capture, pipeline and overlay entry points they call,
# and the kestrova.exe executable.

add_library(kestrova_host_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/menus/about_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menus/application_id_screen.cpp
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
  ${CMAKE_CURRENT_LIST_DIR}/overlay/battle_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overlay/cell_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overlay/colors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overlay/icons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overlay/overlay_app.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overlay/overlay_display.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overlay/overlay_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overlay/overlay_thread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overlay/player_row.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overlay/players_watcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overlay/render_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overlay/start_overlay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overlay/table_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overlay/table_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overlay/toggle_overlay.cpp)
kestrova_warnings(kestrova_host_ui)
target_include_directories(kestrova_host_ui PUBLIC ${CMAKE_CURRENT_LIST_DIR})
# gdiplus.dll, gdi32.dll and shell32.dll (the Documents known folder) ship with every Windows
target_link_libraries(kestrova_host_ui PUBLIC kestrova_host_console kestrova_host_l10n kestrova_host_base
  kestrova_host_rules kestrova_core gdiplus gdi32 shell32)

# The one in-game nickname the overlay singles out in rainbow colour; empty for none.
set(highlight_nickname "" CACHE STRING "Nickname the overlay draws in rainbow colour (empty: none)")
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/overlay/colors.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS "KESTROVA_HIGHLIGHT_NICKNAME=\"${highlight_nickname}\"")

enable_language(RC)
set(kestrova_resources ${CMAKE_CURRENT_LIST_DIR}/resources)
# the version record takes its numbers from project(), so the version is written in one place
set(kestrova_version_header ${CMAKE_CURRENT_BINARY_DIR}/generated/kestrova_version.h)
configure_file(${kestrova_resources}/kestrova_version.h.in ${kestrova_version_header} @ONLY)
set_source_files_properties(${kestrova_resources}/kestrova.rc PROPERTIES
  OBJECT_DEPENDS "${kestrova_resources}/kestrova.manifest;${kestrova_resources}/kestrova.ico;${kestrova_version_header}")

# The overlay's icons are RCDATA of the executable itself: every program that shows the overlay
# lists this .rc among its sources (resources in a static library would not be linked).
set(kestrova_overlay_icons ${CMAKE_CURRENT_LIST_DIR}/overlay/resources/overlay_icons.rc)
file(GLOB kestrova_overlay_pngs ${CMAKE_CURRENT_LIST_DIR}/overlay/resources/*.png)
set_source_files_properties(${kestrova_overlay_icons} PROPERTIES OBJECT_DEPENDS "${kestrova_overlay_pngs}")

add_executable(kestrova
  ${CMAKE_CURRENT_LIST_DIR}/startup/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup/startup.cpp
  ${kestrova_resources}/kestrova.rc
  ${kestrova_overlay_icons})
kestrova_warnings(kestrova)
# the wide entry point; the toolchain already links everything statically
target_link_options(kestrova PRIVATE -municode)
target_link_libraries(kestrova PRIVATE kestrova_host_ui kestrova_core)
target_include_directories(kestrova PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
