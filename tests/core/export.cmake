# Unit tests of the players file and path conversion: they need nothing but the core's own objects.
kestrova_test(NAME core_export_unit_tests
  SOURCES players/players_file_test.cpp entry_points/native_path_test.cpp
  LIBS kestrova::core_internal kestrova::text
  LABELS core)

# the tank database refresher is plain Python: one run, in the native build
if(NOT CMAKE_CROSSCOMPILING)
  add_test(NAME core_tank_db_refresh
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/export/tank_db_refresh_test.py)
  set_tests_properties(core_tank_db_refresh PROPERTIES LABELS core TIMEOUT 120)
endif()

# Record building over payloads, and the entry points against the scripted statistics server.
kestrova_test(NAME core_export_tests
  SOURCES players/player_records_test.cpp entry_points/entry_points_test.cpp export/export_players_test.cpp
  LIBS kestrova::core_internal kestrova_services_test_support
  LABELS core)

# End to end through kestrova-export and the scripted statistics server, one ctest entry per group
# so that they run in parallel; the Windows build runs the program under Wine.
set(emulator_args)
if(CMAKE_CROSSCOMPILING_EMULATOR)
  set(emulator_args --emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
endif()
foreach(group roster encyclopedia inputs batches lesta service retries_wg retries_lesta cli tanks)
  add_test(NAME core_export_e2e_${group}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/export/run_export_tests.py
            --exe $<TARGET_FILE:kestrova-export> ${emulator_args} ${group})
  set_tests_properties(core_export_e2e_${group} PROPERTIES LABELS core TIMEOUT 300)
endforeach()
