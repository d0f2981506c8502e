# minjson, reading and writing.
kestrova_test(NAME host_json_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/json/minjson_reader_test.cpp ${CMAKE_CURRENT_LIST_DIR}/json/minjson_writer_test.cpp
  LIBS kestrova_host_json kestrova_test_support LABELS host_json)
