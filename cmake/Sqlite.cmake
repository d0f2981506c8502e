# SQLite from its amalgamation, which scripts/install-deps unpacks under build/deps as
# third_party/sqlite.pin says. A static C library: both programs carry it, no DLL ships.
file(STRINGS ${PROJECT_SOURCE_DIR}/third_party/sqlite.pin pin REGEX "^SQLITE_[A-Z0-9_]+=")
foreach(line IN LISTS pin)
  string(REGEX MATCH "^([A-Z0-9_]+)=(.*)$" ignored "${line}")
  set(${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()
set(KESTROVA_SQLITE_DIR ${PROJECT_SOURCE_DIR}/build/deps/sqlite-${SQLITE_VERSION})
if(NOT EXISTS ${KESTROVA_SQLITE_DIR}/sqlite3.c)
  message(FATAL_ERROR "SQLite ${SQLITE_VERSION} is missing from ${KESTROVA_SQLITE_DIR}: run scripts/install-deps")
endif()
file(SHA256 ${KESTROVA_SQLITE_DIR}/sqlite3.c sqlite_sha256)
if(NOT sqlite_sha256 STREQUAL SQLITE_SOURCE_SHA256)
  message(FATAL_ERROR "${KESTROVA_SQLITE_DIR}/sqlite3.c is not the pinned one: run scripts/install-deps")
endif()

add_library(kestrova_sqlite STATIC ${KESTROVA_SQLITE_DIR}/sqlite3.c)
set_target_properties(kestrova_sqlite PROPERTIES LINKER_LANGUAGE C POSITION_INDEPENDENT_CODE ON)
# not our code: none of our warning flags, and none of its warnings stop the build
target_compile_options(kestrova_sqlite PRIVATE -w -O2)
target_compile_definitions(kestrova_sqlite PRIVATE
  SQLITE_THREADSAFE=1
  SQLITE_DQS=0
  SQLITE_DEFAULT_MEMSTATUS=0
  SQLITE_DEFAULT_WAL_SYNCHRONOUS=1
  SQLITE_OMIT_DEPRECATED
  SQLITE_OMIT_LOAD_EXTENSION
  SQLITE_OMIT_SHARED_CACHE
  SQLITE_LIKE_DOESNT_MATCH_BLOBS)
target_include_directories(kestrova_sqlite SYSTEM INTERFACE ${KESTROVA_SQLITE_DIR})
if(NOT WIN32)
  find_package(Threads REQUIRED)
  target_link_libraries(kestrova_sqlite PUBLIC Threads::Threads ${CMAKE_DL_LIBS} m)
endif()
add_library(kestrova::sqlite ALIAS kestrova_sqlite)
