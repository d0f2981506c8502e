# The menus' decisions over typed lines.
kestrova_test(NAME host_menus_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/menus/menu_rules_test.cpp
  LIBS kestrova_host_menus
  LABELS host_menus)
