# The handle owners, the shared file-system calls, and the grace a closing console gives the writes
# in progress.
kestrova_test(NAME host_win32_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/win32/handles_test.cpp ${CMAKE_CURRENT_LIST_DIR}/win32/file_system_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/win32/write_grace_test.cpp
  LIBS kestrova_host_log kestrova_test_support LABELS host_win32)
