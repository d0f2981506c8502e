# kestrova_host_base: the host's log and data folder, minjson, the settings store and the Win32
# owners. Everything else in the host builds on it.
add_library(kestrova_host_base STATIC
  ${CMAKE_CURRENT_LIST_DIR}/json/minjson_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/json/minjson_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/log/data_folder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/log/host_log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/log/log_tone.cpp
  ${CMAKE_CURRENT_LIST_DIR}/log/utf8.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings/application_ids.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings/config_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings/file_io.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings/setting_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings/settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32/handles.cpp)
target_include_directories(kestrova_host_base PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(kestrova_host_base PUBLIC ole32)
kestrova_warnings(kestrova_host_base)
