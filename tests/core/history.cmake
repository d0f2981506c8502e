# The battle history on real SQLite files, the session rules and the win chance's model.
kestrova_test(NAME core_history_tests
  SOURCES history/battle_history_test.cpp history/win_chance_test.cpp history/expected_values_test.cpp history/history_page_test.cpp
  LIBS kestrova::core_internal kestrova::sqlite kestrova_test_support
  LABELS core)

# kestrova-export with --history and --history-report, checked against the SQLite file from Python
foreach(group export report)
  add_test(NAME core_history_e2e_${group}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/history/run_history_tests.py
            --exe $<TARGET_FILE:kestrova-export> ${emulator_args} ${group})
  set_tests_properties(core_history_e2e_${group} PROPERTIES LABELS core TIMEOUT 300)
endforeach()

# The history's functions of core.h against the scripted statistics server
kestrova_test(NAME core_history_entry_point_tests
  SOURCES history/history_entry_points_test.cpp history/rating_pass_test.cpp
  LIBS kestrova::core kestrova::sqlite kestrova_services_test_support
  LABELS core)

# kestrova-export --history-page, each page opened in headless chromium with the network off; the
# screenshots stay in history_page_output/ of the build folder
foreach(group page bad)
  add_test(NAME core_history_page_${group}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/history/run_history_page_tests.py
            --exe $<TARGET_FILE:kestrova-export> ${emulator_args}
            --output ${CMAKE_CURRENT_BINARY_DIR}/history_page_output ${group})
  set_tests_properties(core_history_page_${group} PROPERTIES LABELS core TIMEOUT 300)
endforeach()
