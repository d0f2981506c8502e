# The localization table and the language switch.
kestrova_test(NAME host_l10n_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/l10n/temp_data_folder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/l10n/text_table_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/l10n/language_test.cpp
  LIBS kestrova_host_l10n kestrova_host_log kestrova_host_build_settings kestrova_test_support
  LABELS host_l10n)
