# kestrova_core: the players file, the export driver, the tank pass and the entry points of core.h.
add_library(kestrova_core STATIC
  src/entry_points/entry_points.cpp
  src/entry_points/native_path.cpp
  src/entry_points/history_entry_points.cpp
  src/export/export_players.cpp
  src/export/rating_pass.cpp
  src/export/tank_pass.cpp
  src/history/history_export.cpp
  src/players/player_records.cpp
  src/players/players_file.cpp
  src/players/players_file_reader.cpp
  src/players/roster.cpp
  src/text/json_text.cpp)
add_library(kestrova::core ALIAS kestrova_core)
kestrova_warnings(kestrova_core)
# Callers see core.h and nothing else: the core's own headers, the replay reader's and the services'
# stay private, so a host file that reaches past the entry points does not compile.
target_include_directories(kestrova_core
  PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
  PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(kestrova_core PRIVATE kestrova::replay kestrova_core_history kestrova_core_services kestrova::text)

# The core's own headers, for the tests and fuzzers that drive its pieces directly.
add_library(kestrova_core_internal INTERFACE)
target_include_directories(kestrova_core_internal INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(kestrova_core_internal INTERFACE
  kestrova_core kestrova_core_history kestrova_core_services kestrova_core_parsers kestrova::replay kestrova::text)
add_library(kestrova::core_internal ALIAS kestrova_core_internal)
