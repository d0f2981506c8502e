# Console toolkit (kestrova_host_console): clearing, the banner and author block, the coloured
# items and read_line, on a console or, redirected, through the log. Windows only.

add_library(kestrova_host_console STATIC
  ${CMAKE_CURRENT_LIST_DIR}/console/console.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console/console_text.cpp)
kestrova_warnings(kestrova_host_console)
target_include_directories(kestrova_host_console PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(kestrova_host_console PUBLIC kestrova_host_l10n kestrova_host_base)
# UTF-8 narrow literals; the sources join them to wide literals
target_compile_definitions(kestrova_host_console PRIVATE
  "KESTROVA_AUTHOR_NAME=\"${KESTROVA_AUTHOR_NAME}\""
  "KESTROVA_AUTHOR_CONTACT=\"${KESTROVA_AUTHOR_CONTACT}\"")
