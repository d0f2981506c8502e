# kestrova_host_rules: the host's pure rules over names, bytes and poll results (recording folder
# names, work file names, nicknames, the ZIP local header scan, the battle latch). They need no
# Win32, so the native build compiles them too and tests them under the sanitizers.
add_library(kestrova_host_rules STATIC
  ${CMAKE_CURRENT_LIST_DIR}/capture/archive_scan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capture/recording_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capture/work_file_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pipeline/author_nick.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pipeline/monitor_state.cpp)
kestrova_warnings(kestrova_host_rules)
target_include_directories(kestrova_host_rules PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(kestrova_host_rules PUBLIC kestrova::text)
