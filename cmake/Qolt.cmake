# Shared build rules: one static library per source folder, one test program per library.

# Designated initialisers leave out the members whose defaults they keep; GCC 12 warns of
# every member left out of one as if it were forgotten.
set(QOLT_WARNINGS -Wall -Wextra -Wshadow=local -Wno-unused-parameter -Wno-missing-field-initializers)

# Link with mold where it is installed: linking the test programs is most of an incremental build.
find_program(QOLT_MOLD mold)
if(QOLT_MOLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=mold QOLT_LINKS_WITH_MOLD)
  if(QOLT_LINKS_WITH_MOLD)
    add_link_options(-fuse-ld=mold)
  endif()
endif()

# Each folder's sources compile in batches, each batch one translation unit that includes its
# files, so that Qt's and GoogleTest's headers are parsed once per batch instead of once per
# file. The batch size keeps one compiler process well under 2 GB. A file that must compile
# alone is marked SKIP_UNITY_BUILD_INCLUSION in its folder's CMakeLists.txt.
option(QOLT_UNITY "Compile the sources of each library and test program in batches" ON)
set(QOLT_UNITY_BATCH 8 CACHE STRING "Number of source files compiled as one translation unit")

# The batches are written here rather than by CMake's UNITY_BUILD, which names each file by its
# absolute path: the batch's text, and every __FILE__ in it, would then differ from one clone to
# the next and miss the compiler cache. These name the files relative to the source folder,
# which every target has on its include path.
function(qolt_unity target)
  if(NOT QOLT_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  set(members "")
  set(batches "")
  set(text "")
  set(count 0)
  foreach(src IN LISTS sources)
    get_source_file_property(skip ${src} SKIP_UNITY_BUILD_INCLUSION)
    if(NOT src MATCHES "\\.cpp$" OR skip)
      continue()
    endif()
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
    string(APPEND text "#include \"${rel}\"\n")
    list(APPEND members ${src})
    math(EXPR count "${count} + 1")
    if(count EQUAL QOLT_UNITY_BATCH)
      qolt_unity_flush()
    endif()
  endforeach()
  qolt_unity_flush()
  if(members)
    # Still sources of the target (AUTOMOC reads them, IDEs list them), compiled through a batch.
    set_source_files_properties(${members} PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${target} PRIVATE ${batches})
    # Inside a batch every file counts as a header, and GCC would warn about each test class
    # whose fixture sits in an anonymous namespace, as it does for types from a header.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# Writes the batch gathered so far (only when its text changed, so that configuring again
# rebuilds nothing) and starts the next.
macro(qolt_unity_flush)
  if(count GREATER 0)
    list(LENGTH batches index)
    set(batch ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity/batch_${index}.cpp)
    file(CONFIGURE OUTPUT ${batch} CONTENT "${text}")
    list(APPEND batches ${batch})
    set(text "")
    set(count 0)
  endif()
endmacro()

# One precompiled header per kind of target, made by the first target of that kind and reused
# by every later one (they are added in layer order). Libraries and test programs differ in
# optimisation and in position-independence, which a precompiled header must share with its
# users, so each has its own.
function(qolt_precompiled target kind)
  get_property(host GLOBAL PROPERTY QOLT_PCH_HOST_${kind})
  if(host)
    target_precompile_headers(${target} REUSE_FROM ${host})
  else()
    target_precompile_headers(${target} PRIVATE ${ARGN})
    set_property(GLOBAL PROPERTY QOLT_PCH_HOST_${kind} ${target})
  endif()
endfunction()

# Test programs and what they link from tests/support compile at -O1: they run each path a few
# times, and -O3 triples their compile time. The libraries under test keep the build type's level.
function(qolt_test_optimisation target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-O1>)
endfunction()

# qolt_library(<target> [WIDGETS] DEPS <targets...> [UI <files...> UI_DEPS <targets...>])
# Every .cpp/.h directly in the calling folder belongs to the library; tests/ is apart.
# A library without WIDGETS is a core library: it links Qt Core, Gui and Sql and other core
# libraries only, so its code compiles without the widget headers (qolt_check_core_libraries
# refuses a core library whose links reach Qt Widgets). A folder whose windows sit beside its
# domain code names them after UI: they make a second library, <target>_ui, above the core one,
# linking it and UI_DEPS with Qt Widgets.
function(qolt_library target)
  cmake_parse_arguments(ARG "WIDGETS" "" "DEPS;UI;UI_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(GLOB cpps CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT cpps)
    # A folder whose classes are not written yet still links for the folders above it.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE Qt6::Core ${ARG_DEPS})
    return()
  endif()
  if(ARG_UI)
    if(ARG_WIDGETS)
      message(FATAL_ERROR "${target}: a library with UI files is a core library; leave out WIDGETS")
    endif()
    set(ui_srcs "")
    qolt_take_ui_files(${target} ${CMAKE_CURRENT_SOURCE_DIR} srcs ui_srcs ${ARG_UI})
    qolt_library_target(${target} "" "${srcs}" "${ARG_DEPS}")
    qolt_library_target(${target}_ui WIDGETS "${ui_srcs}" "${target};${ARG_UI_DEPS}")
  elseif(ARG_UI_DEPS)
    message(FATAL_ERROR "${target}: UI_DEPS without UI files")
  else()
    qolt_library_target(${target} "${ARG_WIDGETS}" "${srcs}" "${ARG_DEPS}")
  endif()
endfunction()

# Moves the named files of folder from the list srcs_var to the list ui_var; a name that is not
# among the folder's files fails the configuration.
function(qolt_take_ui_files target folder srcs_var ui_var)
  set(from ${${srcs_var}})
  set(to ${${ui_var}})
  foreach(file IN LISTS ARGN)
    set(path ${folder}/${file})
    if(NOT path IN_LIST from)
      message(FATAL_ERROR "${target}: the UI file ${file} is not in ${folder}")
    endif()
    list(REMOVE_ITEM from ${path})
    list(APPEND to ${path})
  endforeach()
  set(${srcs_var} ${from} PARENT_SCOPE)
  set(${ui_var} ${to} PARENT_SCOPE)
endfunction()

# One static library of qolt_library: widgets is WIDGETS or empty.
function(qolt_library_target target widgets srcs deps)
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${QOLT_WARNINGS})
  target_link_libraries(${target} PUBLIC Qt6::Core ${deps})
  if(widgets)
    target_link_libraries(${target} PUBLIC Qt6::Gui Qt6::Widgets)
    qolt_precompiled(${target} widgets <QtCore> <QtGui> <QtWidgets>)
  else()
    set_property(GLOBAL APPEND PROPERTY QOLT_CORE_TARGETS ${target})
    qolt_precompiled(${target} core <QtCore>)
  endif()
  qolt_unity(${target})
endfunction()

# The targets a target links, directly or through others; a generator expression counts with
# every target it names, so a link that holds only for some configurations is still seen.
function(qolt_link_closure target out)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      list(APPEND todo ${aliased})
    endif()
    set(links "")
    get_target_property(type ${current} TYPE)
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(imported ${current} IMPORTED)
      if(NOT imported)
        get_target_property(private ${current} LINK_LIBRARIES)
        if(private)
          list(APPEND links ${private})
        endif()
      endif()
    endif()
    foreach(link IN LISTS links)
      string(REGEX MATCHALL "[A-Za-z0-9_.+-]+(::[A-Za-z0-9_.+-]+)*" names "${link}")
      foreach(name IN LISTS names)
        if(TARGET ${name} AND NOT name IN_LIST seen)
          list(APPEND todo ${name})
        endif()
      endforeach()
    endforeach()
  endwhile()
  list(REMOVE_ITEM seen ${target})
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Fails the configuration when a core library, or a test program of core libraries only, links
# Qt Widgets directly or through another library: that library, or a test, would then compile
# against the widget headers and draw windows into code that must run without them.
function(qolt_check_core_libraries)
  get_property(targets GLOBAL PROPERTY QOLT_CORE_TARGETS)
  set(faults "")
  foreach(target IN LISTS targets)
    qolt_link_closure(${target} closure)
    if(Qt6::Widgets IN_LIST closure OR Qt::Widgets IN_LIST closure)
      set(through "")
      foreach(link IN LISTS closure)
        if(link MATCHES "^qolt_")
          qolt_link_closure(${link} below)
          if(Qt6::Widgets IN_LIST below OR Qt::Widgets IN_LIST below)
            list(APPEND through ${link})
          endif()
        endif()
      endforeach()
      if(through)
        list(JOIN through ", " through)
        string(APPEND faults "\n  ${target} (through ${through})")
      else()
        string(APPEND faults "\n  ${target}")
      endif()
    endif()
  endforeach()
  if(faults)
    message(FATAL_ERROR "These core targets link Qt Widgets; move their widget code to a UI library:${faults}")
  endif()
  # Every object of every core library linked into one program that is never run: a function a
  # core library calls, or a virtual member it declares, that is defined only in a UI library
  # fails this link instead of the first program that happens to pull that object in.
  set(libraries "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      list(APPEND libraries ${target})
    endif()
  endforeach()
  set(main ${CMAKE_BINARY_DIR}/qolt_core_link_check.cpp)
  file(CONFIGURE OUTPUT ${main} CONTENT "int main() { return 0; }\n")
  add_executable(qolt_core_link_check ${main})
  set_target_properties(qolt_core_link_check PROPERTIES AUTOMOC OFF)
  set(archives "")
  foreach(library IN LISTS libraries)
    string(APPEND archives " $<TARGET_FILE:${library}>")
  endforeach()
  # Listed once more as ordinary links for what they need beside each other, and for the order
  # of the build.
  target_link_options(qolt_core_link_check PRIVATE "SHELL:-Wl,--whole-archive${archives} -Wl,--no-whole-archive")
  target_link_libraries(qolt_core_link_check PRIVATE ${libraries})
endfunction()

# Where the setup of a test run leaves the facts of the one PostgreSQL cluster the run shares.
set(QOLT_PG_CLUSTER_DIR ${CMAKE_BINARY_DIR}/tests/pg-cluster)

include(GoogleTest)

# How the cases of a test program are handed to ctest: "suite" (the default) runs each
# GoogleTest suite, a parameterised one once per engine, in a process of its own; "case" runs
# every case in a process of its own (slower: a process and its fixtures cost more than most
# cases; useful to rerun one case with ctest -R); "program" runs each program whole.
set(QOLT_TEST_GROUPS suite CACHE STRING "Cases per ctest test: suite, case or program")
set_property(CACHE QOLT_TEST_GROUPS PROPERTY STRINGS suite case program)

# qolt_tests(<target> [WIDGETS] [TIMEOUT <seconds>] DEPS <targets...> [UI <files...> UI_DEPS <targets...>])
# Builds tests/*.cpp of the calling folder into one GoogleTest program, registered with ctest
# as QOLT_TEST_GROUPS says (the suites or cases are listed when ctest starts rather than at
# build time). Programs with database cases share the run's PostgreSQL cluster. Without WIDGETS
# the program is a core one (a QCoreApplication, no widget library); the case files named after
# UI then make a second program, <target> with _ui_tests for _tests, with a QApplication and
# UI_DEPS, the folder's windows.
function(qolt_tests target)
  cmake_parse_arguments(ARG "WIDGETS" "TIMEOUT" "DEPS;UI;UI_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)
  if(NOT srcs)
    return()
  endif()
  if(ARG_UI)
    if(ARG_WIDGETS)
      message(FATAL_ERROR "${target}: a test program with UI cases is a core one; leave out WIDGETS")
    endif()
    # The shared headers of the cases (fixtures) belong to both programs.
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)
    set(ui_srcs ${headers})
    qolt_take_ui_files(${target} ${CMAKE_CURRENT_SOURCE_DIR}/tests srcs ui_srcs ${ARG_UI})
    string(REGEX REPLACE "_tests$" "_ui_tests" ui_target ${target})
    qolt_test_program(${target} "" "${srcs}" "${ARG_DEPS}" "${ARG_TIMEOUT}")
    qolt_test_program(${ui_target} WIDGETS "${ui_srcs}" "${ARG_DEPS};${ARG_UI_DEPS}" "${ARG_TIMEOUT}")
  elseif(ARG_UI_DEPS)
    message(FATAL_ERROR "${target}: UI_DEPS without UI case files")
  else()
    qolt_test_program(${target} "${ARG_WIDGETS}" "${srcs}" "${ARG_DEPS}" "${ARG_TIMEOUT}")
  endif()
endfunction()

# One test program of qolt_tests: widgets is WIDGETS or empty, timeout empty for the default.
function(qolt_test_program target widgets srcs deps timeout)
  set(ARG_WIDGETS ${widgets})
  set(ARG_DEPS ${deps})
  set(ARG_TIMEOUT ${timeout})
  add_executable(${target} ${srcs})
  target_compile_options(${target} PRIVATE ${QOLT_WARNINGS})
  qolt_test_optimisation(${target})
  if(ARG_WIDGETS)
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} qolt_testmain_gui)
    qolt_precompiled(${target} widget_tests <QtCore> <QtGui> <QtWidgets> <gtest/gtest.h>)
  else()
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} qolt_testmain_core)
    set_property(GLOBAL APPEND PROPERTY QOLT_CORE_TARGETS ${target})
    qolt_precompiled(${target} core_tests <QtCore> <gtest/gtest.h>)
  endif()
  qolt_unity(${target})

  set(env "QT_QPA_PLATFORM=offscreen" "QOLT_TEST_SHARED=${PROJECT_SOURCE_DIR}/../shared")
  set(fixtures "")
  if(qolt_testsupport_db IN_LIST ARG_DEPS)
    # Password hashes at the library's lowest cost, where a case is not about hashing.
    target_link_libraries(${target} PRIVATE qolt_testsupport_passwords)
    list(APPEND env "QOLT_PG_CLUSTER=${QOLT_PG_CLUSTER_DIR}")
    set(fixtures FIXTURES_REQUIRED qolt_pg)
  endif()
  if(NOT ARG_TIMEOUT)
    # Per test: a case, a suite on one engine, or a whole program.
    set(timeouts case 120 suite 900 program 1800)
    list(FIND timeouts ${QOLT_TEST_GROUPS} at)
    math(EXPR at "${at} + 1")
    list(GET timeouts ${at} ARG_TIMEOUT)
  endif()
  if(QOLT_TEST_GROUPS STREQUAL "program")
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${env}" ${fixtures})
  elseif(QOLT_TEST_GROUPS STREQUAL "suite")
    # The suites are listed when ctest starts, from the program as it was last built.
    set(groups_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_groups.cmake)
    string(CONCAT groups
      "set(qolt_program [==[$<TARGET_FILE:${target}>]==])\n"
      "set(qolt_prefix [==[${target}.]==])\n"
      "set(qolt_timeout ${ARG_TIMEOUT})\n"
      "set(qolt_environment [==[${env}]==])\n"
      "set(qolt_fixtures ${fixtures})\n"
      "include([==[${PROJECT_SOURCE_DIR}/cmake/QoltTestGroups.cmake]==])\n")
    file(GENERATE OUTPUT ${groups_file} CONTENT "${groups}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${groups_file})
  else()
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
  endif()
endfunction()
