# Runs QoltTestGroups.cmake for two programs in one scope, as ctest reads every program's file,
# and checks the tests it registers. Run with cmake -DWORK=<folder for its programs> -P.

if(NOT WORK)
  message(FATAL_ERROR "WORK is not set")
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
get_filename_component(groups_script ${CMAKE_CURRENT_LIST_DIR}/../QoltTestGroups.cmake ABSOLUTE)

# What the script registers, recorded instead of registered.
function(add_test name)
  list(JOIN ARGN " " command)
  set_property(GLOBAL APPEND PROPERTY recorded "${name} ${command}")
endfunction()
function(set_tests_properties)
endfunction()

# A program that lists its cases as GoogleTest does.
function(fake_program path listing)
  file(WRITE ${path} "#!/bin/sh\ncat <<'LIST'\n${listing}LIST\n")
  file(CHMOD ${path} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()

# Both programs have a parameterised suite of the same name; the second has one suite more.
fake_program(${WORK}/first "Engines/Shared.\n  A/SQLite  # GetParam() = 0\n  A/PostgreSQL  # GetParam() = 1\n")
fake_program(${WORK}/second
  "Engines/Shared.\n  B/SQLite  # GetParam() = 0\n  B/PostgreSQL  # GetParam() = 1\nPlain.\n  C\n  DISABLED_D\n")

set(qolt_timeout 60)
set(qolt_environment "")
set(qolt_fixtures "")
foreach(program first second)
  set(qolt_program ${WORK}/${program})
  set(qolt_prefix "${program}.")
  include(${groups_script})
endforeach()

get_property(recorded GLOBAL PROPERTY recorded)
set(expected
  "first.Engines/Shared/SQLite ${WORK}/first --gtest_filter=Engines/Shared.A/SQLite"
  "first.Engines/Shared/PostgreSQL ${WORK}/first --gtest_filter=Engines/Shared.A/PostgreSQL"
  "second.Engines/Shared/SQLite ${WORK}/second --gtest_filter=Engines/Shared.B/SQLite"
  "second.Engines/Shared/PostgreSQL ${WORK}/second --gtest_filter=Engines/Shared.B/PostgreSQL"
  "second.Plain ${WORK}/second --gtest_filter=Plain.C")
if(NOT recorded STREQUAL expected)
  list(JOIN recorded "\n  " got)
  list(JOIN expected "\n  " want)
  message(FATAL_ERROR "registered:\n  ${got}\nexpected:\n  ${want}")
endif()
