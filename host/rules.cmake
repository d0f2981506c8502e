# The host's pure rules over names, bytes and poll results: no Win32, so the native build compiles
# them too and tests them under the sanitizers. Each belongs to its folder's target.

# recording folder names, work file names, the ZIP local header scan
add_library(kestrova_host_capture_rules STATIC
  ${CMAKE_CURRENT_LIST_DIR}/capture/archive_scan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capture/recording_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capture/work_file_names.cpp)
kestrova_warnings(kestrova_host_capture_rules)
kestrova_host_sees(kestrova_host_capture_rules capture)

# nicknames, the battle latch, which battles the session's counts tell apart
add_library(kestrova_host_pipeline_rules STATIC
  ${CMAKE_CURRENT_LIST_DIR}/pipeline/author_nick.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pipeline/monitor_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pipeline/session_ledger.cpp)
kestrova_warnings(kestrova_host_pipeline_rules)
kestrova_host_sees(kestrova_host_pipeline_rules pipeline)
# the author's nickname is case-folded as the core folds it
target_link_libraries(kestrova_host_pipeline_rules PUBLIC kestrova::text)
