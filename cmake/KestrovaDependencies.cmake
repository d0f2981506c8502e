# Every dependency comes from a Debian package but SQLite and Chart.js, which scripts/install-deps
# fetches before the build (cmake/Sqlite.cmake, cmake/Chartjs.cmake); nothing is downloaded at build time.
include(GoogleTest)

if(WIN32)
  # Windows has no zlib1.dll, so the executables take zlib's static library; the platform files rank
  # the import library (libz.dll.a) first, which would make them import it.
  set(ZLIB_USE_STATIC_LIBS ON)
  # a build folder configured before this still holds the import library in its cache
  if(ZLIB_LIBRARY_RELEASE MATCHES "\\.dll\\.a$")
    unset(ZLIB_LIBRARY_RELEASE CACHE)
  endif()
endif()
find_package(ZLIB REQUIRED)

# nlohmann/json is header-only. The cross compiler must not see all of /usr/include, so it gets a
# folder that holds nothing but nlohmann/.
set(KESTROVA_JSON_INCLUDE ${CMAKE_BINARY_DIR}/third_party/include)
if(NOT EXISTS ${KESTROVA_JSON_INCLUDE}/nlohmann/json.hpp)
  file(COPY /usr/include/nlohmann DESTINATION ${KESTROVA_JSON_INCLUDE})
endif()
add_library(kestrova_json INTERFACE)
target_include_directories(kestrova_json SYSTEM INTERFACE ${KESTROVA_JSON_INCLUDE})
add_library(kestrova::json ALIAS kestrova_json)

if(NOT WIN32)
  find_package(CURL REQUIRED)
endif()

if(KESTROVA_TESTS AND NOT KESTROVA_FUZZ AND NOT KESTROVA_BENCH)
  # googletest from source, so that the cross compiler builds it too
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/third_party/googletest EXCLUDE_FROM_ALL)
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest_main ALIAS gtest_main)
    add_library(GTest::gtest ALIAS gtest)
  endif()
endif()

if(KESTROVA_BENCH)
  find_package(benchmark REQUIRED)
endif()

find_package(Python3 REQUIRED COMPONENTS Interpreter)
include(Sqlite)
include(Chartjs)
