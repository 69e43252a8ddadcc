# Read by ctest when it starts (TEST_INCLUDE_FILES): registers one test per GoogleTest suite of
# a test program, a parameterised suite once per engine, each run in a process of its own with
# its cases named in --gtest_filter. Set by the include file that calls it: qolt_program,
# qolt_prefix, qolt_timeout, qolt_environment (a list), qolt_fixtures (FIXTURES_REQUIRED ... or
# nothing).
#
# A process per suite rather than per case: starting a test program and its fixtures costs more
# than most cases, and a suite still spreads over the cores and names what failed.

if(NOT EXISTS "${qolt_program}")
  add_test("${qolt_prefix}NOT_BUILT" "${qolt_program}")
  return()
endif()

set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND "${qolt_program}" --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE listing_errors RESULT_VARIABLE listed TIMEOUT 120)
if(NOT listed EQUAL 0)
  message(WARNING "${qolt_program} could not list its cases (${listed}): ${listing_errors}")
  add_test("${qolt_prefix}LISTING_FAILED" "${qolt_program}" --gtest_list_tests)
  return()
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(groups "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  ([^ ]+)" AND suite)
    set(case "${CMAKE_MATCH_1}")
    if(case MATCHES "^DISABLED_" OR suite MATCHES "^DISABLED_")
      continue()
    endif()
    set(group "${suite}")
    if(case MATCHES "/([^/]+)$")
      string(APPEND group "/${CMAKE_MATCH_1}")
    endif()
    # Every program's file runs in the one scope ctest reads, so the key names the program too:
    # a suite named as one of a program read before would otherwise join that program's list
    # and never run.
    string(MAKE_C_IDENTIFIER "${qolt_prefix}${group}" key)
    if(NOT DEFINED cases_${key})
      list(APPEND groups "${group}")
      set(cases_${key} "")
    endif()
    string(APPEND cases_${key} ":${suite}.${case}")
  endif()
endforeach()

foreach(group IN LISTS groups)
  string(MAKE_C_IDENTIFIER "${qolt_prefix}${group}" key)
  string(SUBSTRING "${cases_${key}}" 1 -1 filter)
  set(name "${qolt_prefix}${group}")
  add_test("${name}" "${qolt_program}" "--gtest_filter=${filter}")
  set_tests_properties("${name}" PROPERTIES TIMEOUT ${qolt_timeout}
    ENVIRONMENT "${qolt_environment}" ${qolt_fixtures})
endforeach()
