# Localization table (kestrova_host_l10n): the texts of every key in three languages and the
# language switch. Windows only.

set(KESTROVA_AUTHOR_HANDLE "@dravik" CACHE STRING "Second messenger handle named in the About screen's author line")

add_library(kestrova_host_l10n STATIC
  ${CMAKE_CURRENT_LIST_DIR}/l10n/localization.cpp
  ${CMAKE_CURRENT_LIST_DIR}/l10n/text_table.cpp)
kestrova_warnings(kestrova_host_l10n)
target_include_directories(kestrova_host_l10n PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(kestrova_host_l10n PUBLIC kestrova_host_base)
# UTF-8 narrow literals; the sources join them to wide literals
target_compile_definitions(kestrova_host_l10n PRIVATE
  "KESTROVA_AUTHOR_NAME=\"${KESTROVA_AUTHOR_NAME}\""
  "KESTROVA_AUTHOR_CONTACT=\"${KESTROVA_AUTHOR_CONTACT}\""
  "KESTROVA_AUTHOR_HANDLE=\"${KESTROVA_AUTHOR_HANDLE}\"")
