# The battle history (SQLite), the author's career for the session and the win chance
# (kestrova_core_history).
add_library(kestrova_core_history STATIC
  src/history/author_career.cpp
  src/history/battle_history.cpp
  src/history/expected_values.cpp
  src/history/sqlite_db.cpp
  src/win_chance/history_report.cpp
  src/win_chance/win_chance.cpp)
target_include_directories(kestrova_core_history PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(kestrova_core_history PUBLIC kestrova::sqlite kestrova_core_services PRIVATE kestrova::replay kestrova::text)
kestrova_warnings(kestrova_core_history)
