# Localization table and console toolkit, run under Wine.
kestrova_test(NAME host_l10n_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/l10n/temp_data_folder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/l10n/text_table_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/l10n/language_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/l10n/console_text_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/l10n/banner_test.cpp
  LIBS kestrova_host_l10n
  LABELS host)
target_compile_definitions(host_l10n_tests PRIVATE
  "KESTROVA_TEST_AUTHOR_NAME=\"${KESTROVA_AUTHOR_NAME}\""
  "KESTROVA_TEST_AUTHOR_CONTACT=\"${KESTROVA_AUTHOR_CONTACT}\"")
