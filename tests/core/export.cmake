# Unit tests of the players file, nickname lowercasing and path conversion: they need nothing but
# the core's own objects.
kestrova_test(NAME core_export_unit_tests
  SOURCES export/players_file_test.cpp export/unicode_lower_test.cpp export/native_path_test.cpp
  LIBS kestrova::core
  LABELS core)
target_include_directories(core_export_unit_tests PRIVATE ${PROJECT_SOURCE_DIR}/core/src)
