# Shared build rules: one static library per source folder, one test program per library.

set(QOLT_WARNINGS -Wall -Wextra -Wshadow=local -Wno-unused-parameter)

# qolt_library(<target> [WIDGETS] DEPS <targets...>)
# Every .cpp/.h directly in the calling folder belongs to the library; tests/ is apart.
function(qolt_library target)
  cmake_parse_arguments(ARG "WIDGETS" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(GLOB cpps CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT cpps)
    # A folder whose classes are not written yet still links for the folders above it.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE Qt6::Core ${ARG_DEPS})
    return()
  endif()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${QOLT_WARNINGS})
  target_link_libraries(${target} PUBLIC Qt6::Core ${ARG_DEPS})
  if(ARG_WIDGETS)
    target_link_libraries(${target} PUBLIC Qt6::Gui Qt6::Widgets)
    target_precompile_headers(${target} PRIVATE <QtCore> <QtGui> <QtWidgets>)
  else()
    target_precompile_headers(${target} PRIVATE <QtCore>)
  endif()
endfunction()

# Where the setup of a test run leaves the facts of the one PostgreSQL cluster the run shares.
set(QOLT_PG_CLUSTER_DIR ${CMAKE_BINARY_DIR}/tests/pg-cluster)

include(GoogleTest)

# Each GoogleTest case a ctest test of its own (listed by ctest -N, run in a process of its own,
# spread over every core), or one ctest test per test program. Where starting a process is
# slow, a process per case costs more than it spreads.
option(QOLT_TESTS_PER_CASE "Register every GoogleTest case as a ctest test of its own" ON)

# qolt_tests(<target> [WIDGETS] [TIMEOUT <seconds>] DEPS <targets...>)
# Builds tests/*.cpp of the calling folder into one GoogleTest program, registered with ctest
# case by case (the cases are listed when ctest starts rather than at build time) or as a
# whole. Programs with database cases share the run's PostgreSQL cluster.
function(qolt_tests target)
  cmake_parse_arguments(ARG "WIDGETS" "TIMEOUT" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)
  if(NOT srcs)
    return()
  endif()
  add_executable(${target} ${srcs})
  target_compile_options(${target} PRIVATE ${QOLT_WARNINGS})
  if(ARG_WIDGETS)
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} qolt_testmain_gui)
  else()
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} qolt_testmain_core)
  endif()
  target_precompile_headers(${target} PRIVATE <QtCore> <gtest/gtest.h>)

  set(env "QT_QPA_PLATFORM=offscreen" "QOLT_TEST_SHARED=${PROJECT_SOURCE_DIR}/../shared")
  set(fixtures "")
  if(qolt_testsupport_db IN_LIST ARG_DEPS)
    # Password hashes at the library's lowest cost, where a case is not about hashing.
    target_link_libraries(${target} PRIVATE qolt_testsupport_passwords)
    list(APPEND env "QOLT_PG_CLUSTER=${QOLT_PG_CLUSTER_DIR}")
    set(fixtures FIXTURES_REQUIRED qolt_pg)
  endif()
  if(NOT QOLT_TESTS_PER_CASE)
    if(NOT ARG_TIMEOUT)
      set(ARG_TIMEOUT 600)
    endif()
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${env}" ${fixtures})
    return()
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  gtest_discover_tests(${target} TEST_PREFIX "${target}." NO_PRETTY_VALUES DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120 TEST_LIST ${target}_CASES)
  # The properties of every discovered case, set once they are known. (Given to the discovery
  # itself, a list value such as the environment would be cut at its first item.)
  set(properties_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_properties.cmake)
  file(WRITE ${properties_file}
    "if(${target}_CASES)\n"
    "  set_tests_properties(\${${target}_CASES} PROPERTIES TIMEOUT ${ARG_TIMEOUT}\n"
    "    ENVIRONMENT \"${env}\" ${fixtures})\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties_file})
endfunction()
