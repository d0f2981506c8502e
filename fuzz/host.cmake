# Fuzzers of the host's readers of outside bytes: the local header scan of a finished replay
# archive, and the JSON reader of players files and config.json. The host is a Windows program;
# these pieces of it need no Win32, so they are compiled into the fuzzers as they are.
set(_host ${PROJECT_SOURCE_DIR}/host)
kestrova_fuzzer(NAME fuzz_archive_scan
  SOURCES host/fuzz_archive_scan.cpp ${_host}/capture/archive_scan.cpp)
kestrova_fuzzer(NAME fuzz_host_json
  SOURCES host/fuzz_host_json.cpp ${_host}/json/minjson_reader.cpp ${_host}/json/minjson_writer.cpp
    ${_host}/overlay/player_row.cpp)
foreach(target fuzz_archive_scan fuzz_host_json)
  target_include_directories(${target} PRIVATE ${_host})
  target_compile_options(${target} PRIVATE -fsanitize=address,undefined)
  target_link_options(${target} PRIVATE -fsanitize=address,undefined)
endforeach()
unset(_host)
