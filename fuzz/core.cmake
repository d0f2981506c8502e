# Fuzzers of the core's parsers of outside bytes: the tank database file, the statistics answer and the
# encyclopedia answer.
foreach(target fuzz_tank_db fuzz_stats_response fuzz_encyclopedia)
  kestrova_fuzzer(NAME ${target} SOURCES core/${target}.cpp LIBS kestrova::core_internal)
  target_compile_options(${target} PRIVATE -fsanitize=address,undefined)
  target_link_options(${target} PRIVATE -fsanitize=address,undefined)
endforeach()
