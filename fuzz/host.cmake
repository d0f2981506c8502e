# Fuzzers of the host's readers of outside bytes: the local header scan of a finished replay
# archive, and the JSON reader of players files and config.json. The host is a Windows program; its
# pure rules (host/rules.cmake) build natively as they are, and the JSON folder and the players-file
# reader need no Win32, so they are compiled into their fuzzer with the same view of the host folders.
include(${PROJECT_SOURCE_DIR}/host/rules.cmake)
target_compile_options(kestrova_host_capture_rules PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
kestrova_fuzzer(NAME fuzz_archive_scan SOURCES host/fuzz_archive_scan.cpp LIBS kestrova_host_capture_rules)

set(_host ${PROJECT_SOURCE_DIR}/host)
kestrova_fuzzer(NAME fuzz_host_json
  SOURCES host/fuzz_host_json.cpp ${_host}/json/minjson_reader.cpp ${_host}/json/minjson_writer.cpp
    ${_host}/overlay/player_row.cpp)
# the players-file reader reads the figures its columns name (overlay/columns.h, header-only over
# l10n's text keys and settings' item list)
kestrova_host_sees(fuzz_host_json json overlay l10n settings)
unset(_host)

foreach(target fuzz_archive_scan fuzz_host_json)
  target_compile_options(${target} PRIVATE -fsanitize=address,undefined)
  target_link_options(${target} PRIVATE -fsanitize=address,undefined)
endforeach()
