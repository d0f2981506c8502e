# Fuzzers of the recording reader: payload dispatch, the strict read (checked against the walk),
# the walk from a file, the ZIP entry reader and the pickle decoder.
foreach(target fuzz_parse_payload fuzz_read_replay_data fuzz_walk_packets fuzz_zip_reader fuzz_pickle)
  kestrova_fuzzer(NAME ${target} SOURCES replay/${target}.cpp LIBS kestrova::replay_internal)
  target_compile_options(${target} PRIVATE -fsanitize=address,undefined)
  target_link_options(${target} PRIVATE -fsanitize=address,undefined)
endforeach()
