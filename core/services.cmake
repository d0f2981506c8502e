# The core's services: core log, settings, HTTP client, statistics clients, tank databases.

# Compiled defaults of the settings come from the cache (cmake/KestrovaSettings.cmake); the environment
# overrides them at run time.
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/src/config/compiled_defaults.h.in
  ${CMAKE_CURRENT_BINARY_DIR}/generated/config/compiled_defaults.h @ONLY)

# Pure functions over bytes and documents (what the fuzzers drive): no I/O, no platform calls.
add_library(kestrova_core_parsers STATIC
  src/config/publishers.cpp
  src/rating/rating.cpp
  src/stats/statistics_service.cpp
  src/stats/stats_response.cpp
  src/stats/service_answer.cpp
  src/tank_db/encyclopedia_parser.cpp
  src/tank_db/tank_db_parser.cpp)
# the publisher table holds the compiled service hosts and ids
target_include_directories(kestrova_core_parsers PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/src
  ${CMAKE_CURRENT_BINARY_DIR}/generated)
target_link_libraries(kestrova_core_parsers PUBLIC kestrova::json)
kestrova_warnings(kestrova_core_parsers)
if(KESTROVA_FUZZ)
  target_compile_options(kestrova_core_parsers PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
endif()

# The tank lists of data/ are built in: generated sources, remade whenever a JSON file changes, so
# tools/tank-db/ keeps working on the files and a build always names the vehicles they list. Every
# data/tanks_<name>.json is one list, found by its file name (the publisher table names it).
set(KESTROVA_BUILTIN_TANK_SOURCES)
set(builtin_declarations "")
set(builtin_rows "")
file(GLOB tank_lists CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/tanks_*.json)
foreach(json ${tank_lists})
  get_filename_component(file_name ${json} NAME)
  string(REGEX REPLACE "^tanks_(.*)\\.json$" "\\1" list ${file_name})
  string(MAKE_C_IDENTIFIER ${list} list)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/generated/tank_db/builtin_${list}_tanks.cpp)
  add_custom_command(OUTPUT ${generated}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/tools/embed_tank_list.py
      ${json} ${generated} builtin_${list}_tanks
    DEPENDS ${json} ${CMAKE_CURRENT_SOURCE_DIR}/tools/embed_tank_list.py
    COMMENT "Building in data/${file_name}"
    VERBATIM)
  list(APPEND KESTROVA_BUILTIN_TANK_SOURCES ${generated})
  string(APPEND builtin_declarations "std::span<const BuiltinTank> builtin_${list}_tanks() noexcept;\n")
  string(APPEND builtin_rows "        {\"${file_name}\", &builtin_${list}_tanks},\n")
endforeach()
set(builtin_registry ${CMAKE_CURRENT_BINARY_DIR}/generated/tank_db/builtin_tank_lists.cpp)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/src/tank_db/builtin_tank_lists.cpp.in ${builtin_registry} @ONLY)
list(APPEND KESTROVA_BUILTIN_TANK_SOURCES ${builtin_registry})
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/generated/tank_db)

add_library(kestrova_core_services STATIC
  ${KESTROVA_BUILTIN_TANK_SOURCES}
  src/config/data_folder.cpp
  src/tank_db/encyclopedia_refresh.cpp
  src/stats/request_pacer.cpp
  src/stats/service_request.cpp
  src/config/environment.cpp
  src/config/service_settings.cpp
  src/log/core_log.cpp
  src/stats/statistics.cpp
  src/stats/tank_statistics.cpp
  src/tank_db/tank_db_loader.cpp
  src/tank_db/tank_database.cpp
  src/text/path_text.cpp
  src/text/whole_file.cpp)
target_include_directories(kestrova_core_services PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/src
  ${CMAKE_CURRENT_BINARY_DIR}/generated)
target_link_libraries(kestrova_core_services PUBLIC kestrova_core_parsers kestrova::json PRIVATE kestrova::text)
if(WIN32)
  target_sources(kestrova_core_services PRIVATE src/http/http_client_winhttp.cpp src/http/winhttp_error.cpp)
  target_link_libraries(kestrova_core_services PUBLIC winhttp)
else()
  target_sources(kestrova_core_services PRIVATE src/http/http_client_curl.cpp)
  target_link_libraries(kestrova_core_services PUBLIC CURL::libcurl)
endif()
kestrova_warnings(kestrova_core_services)
