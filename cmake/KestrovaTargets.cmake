# Warnings, sanitizers and test registration shared by every target of our own.

if(KESTROVA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# clang 16 implements the conditionally trivial special members that libstdc++'s <expected> needs,
# but still reports the older concepts level, so the header would hide std::expected from it.
if(KESTROVA_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-D__cpp_concepts=202002L> -Wno-macro-redefined -Wno-builtin-macro-redefined)
endif()

# Our own code builds warning-free; third-party code (googletest) does not get these flags.
function(kestrova_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
  if(WIN32)
    target_compile_definitions(${target} PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
  endif()
endfunction()

# kestrova_test(NAME name SOURCES ... LIBS ... [LABELS ...] [RESOURCE_LOCK ...])
# One gtest executable; every TEST becomes one ctest entry (under Wine on the Windows build).
function(kestrova_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS;RESOURCE_LOCK" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  kestrova_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest_main)
  target_compile_definitions(${T_NAME} PRIVATE
    KESTROVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KESTROVA_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 300
    TEST_LIST ${T_NAME}_TESTS)
  # Discovery passes properties as a flat list, which splits list values such as two labels; so
  # labels and locks are set by a file that ctest includes after the discovered tests.
  if(T_LABELS OR T_RESOURCE_LOCK)
    set(extra ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_properties.cmake)
    file(WRITE ${extra}
      "foreach(t IN LISTS ${T_NAME}_TESTS)\n"
      "  set_tests_properties(\"\${t}\" PROPERTIES LABELS \"${T_LABELS}\" RESOURCE_LOCK \"${T_RESOURCE_LOCK}\")\n"
      "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${extra})
  endif()
endfunction()

# add_subdirectory for a required folder: a missing or renamed one stops the configure step with
# its name, instead of quietly dropping the targets and tests it defines
macro(kestrova_subdirectory dir)
  if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    message(FATAL_ERROR "missing build piece: ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
  endif()
  add_subdirectory(${dir})
endmacro()

# include() every listed piece of a folder (one piece per area of the folder); each one is required
macro(kestrova_include_pieces)
  foreach(piece ${ARGN})
    include(${CMAKE_CURRENT_SOURCE_DIR}/${piece}.cmake)
  endforeach()
endmacro()

# kestrova_fuzzer(NAME fuzz_x SOURCES ... LIBS ...): a libFuzzer target (clang, fuzz preset)
function(kestrova_fuzzer)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  kestrova_warnings(${F_NAME})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
endfunction()

# kestrova_host_sees(target folder...): the host target sees each host folder as "folder/x.h"
# through an include folder of its own that holds only links to them. Its users see them too, so a
# host file sees its own folder and those below it and nothing above: an upward include fails to
# compile.
function(kestrova_host_sees target)
  set(view ${CMAKE_BINARY_DIR}/host_views/${target})
  file(MAKE_DIRECTORY ${view})
  foreach(folder ${ARGN})
    if(NOT EXISTS ${view}/${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/host/${folder} ${view}/${folder} SYMBOLIC)
    endif()
  endforeach()
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${view})
  else()
    target_include_directories(${target} PUBLIC ${view})
  endif()
endfunction()
