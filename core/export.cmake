# kestrova_core: the players file, the export driver and the three entry points of core.h.
add_library(kestrova_core STATIC
  src/entry_points/entry_points.cpp
  src/entry_points/native_path.cpp
  src/export/export_players.cpp
  src/players/player_records.cpp
  src/players/players_file.cpp
  src/players/roster.cpp
  src/text/json_text.cpp
  src/text/path_text.cpp
  src/text/unicode_lower.cpp)
add_library(kestrova::core ALIAS kestrova_core)
kestrova_warnings(kestrova_core)
target_include_directories(kestrova_core
  PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
  PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(kestrova_core PRIVATE kestrova::text)

# The replay reader and the services are built by their own pieces; until they exist the objects
# still compile against their headers (only programs that link the core need them).
if(TARGET kestrova::replay)
  target_link_libraries(kestrova_core PUBLIC kestrova::replay)
else()
  target_include_directories(kestrova_core PRIVATE ${PROJECT_SOURCE_DIR}/replay/include)
endif()
if(TARGET kestrova_core_services)
  target_link_libraries(kestrova_core PUBLIC kestrova_core_services)
endif()
