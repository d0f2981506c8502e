# The battle history on real SQLite files, the session rules and the win chance's model.
kestrova_test(NAME core_history_tests
  SOURCES history/battle_history_test.cpp history/win_chance_test.cpp
  LIBS kestrova::core_internal kestrova::sqlite kestrova_test_support
  LABELS core)
