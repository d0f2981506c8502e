# The battle history (SQLite), the author's career for the session, the win chance and the history
# page (kestrova_core_history).

# The page's script, style and the pinned chart library, built in as data (cmake/Chartjs.cmake)
set(page_assets ${CMAKE_CURRENT_BINARY_DIR}/generated/history_page/page_assets.cpp)
set(page_sources ${CMAKE_CURRENT_SOURCE_DIR}/src/history_page)
add_custom_command(OUTPUT ${page_assets}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated/history_page
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/tools/embed_page_assets.py ${page_assets}
    chart_library=${KESTROVA_CHARTJS_FILE}
    history_script=${page_sources}/history_page.js
    history_style=${page_sources}/history_page.css
  DEPENDS ${KESTROVA_CHARTJS_FILE} ${page_sources}/history_page.js ${page_sources}/history_page.css
    ${CMAKE_CURRENT_SOURCE_DIR}/tools/embed_page_assets.py
  COMMENT "Building in the history page's files"
  VERBATIM)

add_library(kestrova_core_history STATIC
  ${page_assets}
  src/history/author_career.cpp
  src/history/battle_history.cpp
  src/history/expected_values.cpp
  src/history/sqlite_db.cpp
  src/history_page/history_page.cpp
  src/history_page/history_rows.cpp
  src/history_page/history_summary.cpp
  src/win_chance/history_report.cpp
  src/win_chance/win_chance.cpp)
target_include_directories(kestrova_core_history PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(kestrova_core_history PUBLIC kestrova::sqlite kestrova_core_services PRIVATE kestrova::replay kestrova::text)
kestrova_warnings(kestrova_core_history)
