# Test programs. Each is a GoogleTest executable whose cases CTest lists one
# by one (gtest_discover_tests), so that ctest shows, runs and times every
# case on its own. The cases are listed when CTest starts (PRE_TEST), not
# while building: the cross build lists them, as it runs them, under wine,
# which the build itself never needs.
#
# On Windows every test program runs through the toolchain's emulator
# (scripts/wine-run.sh) in one private prefix of the build folder, made once
# up front by the test wine_prefix. The emulator names the prefix itself,
# since the cases are listed outside any test's environment. As each case is
# a wine process of its own, the wine session and the virtual desktop of the
# window tests are kept up between cases (scripts/wine-run.sh,
# scripts/wine-test-desktop.sh) rather than started again for each.
include(GoogleTest)

if(WIN32)
  set(TOLVANE_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  find_program(TOLVANE_ENV_PROGRAM env REQUIRED)
  set(TOLVANE_TEST_EMULATOR ${TOLVANE_ENV_PROGRAM} WINEPREFIX=${TOLVANE_WINEPREFIX}
                            ${CMAKE_CROSSCOMPILING_EMULATOR})
  # GoogleTest's main, but one that lets the threads of the process finish
  # starting before it ends (base/testing/test_main_win32.cpp).
  add_library(tolvane_test_main STATIC ${PROJECT_SOURCE_DIR}/base/testing/test_main_win32.cpp)
  target_link_libraries(tolvane_test_main PUBLIC GTest::gtest)

  # The prefix's wine session lasts from the first case to the last
  # (scripts/wine-run.sh --session, --end-session).
  add_test(NAME wine_prefix COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh --session)
  add_test(NAME wine_prefix_end COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh --end-session)
  set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix)
  set_tests_properties(wine_prefix_end PROPERTIES FIXTURES_CLEANUP wine_prefix)
  set_tests_properties(wine_prefix wine_prefix_end PROPERTIES
                       ENVIRONMENT "WINEPREFIX=${TOLVANE_WINEPREFIX}")

  # The virtual desktop of the programs that show windows, open from the
  # first of them to the last (scripts/wine-test-desktop.sh).
  add_executable(test_desktop_keeper WIN32
                 ${PROJECT_SOURCE_DIR}/toolkit/win32/testing/test_desktop_keeper.cpp)
  set(desktop_script ${PROJECT_SOURCE_DIR}/scripts/wine-test-desktop.sh)
  add_test(NAME wine_test_desktop COMMAND ${desktop_script} open $<TARGET_FILE:test_desktop_keeper>)
  add_test(NAME wine_test_desktop_close
           COMMAND ${desktop_script} close $<TARGET_FILE:test_desktop_keeper>)
  set_tests_properties(wine_test_desktop PROPERTIES FIXTURES_SETUP wine_test_desktop)
  set_tests_properties(wine_test_desktop_close PROPERTIES FIXTURES_CLEANUP wine_test_desktop)
  set_tests_properties(wine_test_desktop wine_test_desktop_close PROPERTIES
                       FIXTURES_REQUIRED wine_prefix
                       ENVIRONMENT "WINEPREFIX=${TOLVANE_WINEPREFIX}")
endif()

# Sets test properties on every case of a test program, once CTest has
# listed them. (The PROPERTIES of gtest_discover_tests lose the parts of a
# value that is a list, such as two environment variables.) The properties
# are written as "NAME [==[value]==]" pairs; values may hold generator
# expressions.
function(tolvane_set_case_properties program properties)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${program}_case_properties.cmake)
  file(GENERATE OUTPUT ${script} CONTENT
"if(${program}_TESTS)
  set_tests_properties(\${${program}_TESTS} PROPERTIES${properties})
endif()
")
  # After the listing of the cases, which gtest_discover_tests added first.
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# A GoogleTest program run by CTest, case by case.
#   tolvane_add_test_executable(<name> SOURCES <files> LIBRARIES <targets>
#                               [ENVIRONMENT <VAR=value>...]
#                               [SHOWS_WINDOWS] [STARTS <targets>])
# ENVIRONMENT: set for every case. STARTS: programs that the cases start,
# built before the tests. SHOWS_WINDOWS (Windows): the program and those it
# starts show windows; they run in the wine virtual desktop "TolvaneTests",
# one case at a time, since the active window is the desktop's.
function(tolvane_add_test_executable name)
  cmake_parse_arguments(ARG "SHOWS_WINDOWS" "" "SOURCES;LIBRARIES;ENVIRONMENT;STARTS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(WIN32)
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gmock tolvane_test_main)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gmock GTest::gtest_main)
  endif()
  if(ARG_STARTS)
    add_dependencies(${name} ${ARG_STARTS})
  endif()

  set(properties "")
  if(ARG_ENVIRONMENT)
    string(APPEND properties "\n    ENVIRONMENT [==[${ARG_ENVIRONMENT}]==]")
  endif()
  if(WIN32)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${TOLVANE_TEST_EMULATOR}")
    set(fixtures wine_prefix)
    if(ARG_SHOWS_WINDOWS)
      set(desktop_programs $<TARGET_FILE_NAME:${name}>)
      foreach(started IN LISTS ARG_STARTS)
        list(APPEND desktop_programs $<TARGET_FILE_NAME:${started}>)
      endforeach()
      add_test(NAME ${name}_desktop
               COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-test-desktop.sh programs
                       ${desktop_programs})
      set_tests_properties(${name}_desktop PROPERTIES
                           FIXTURES_REQUIRED wine_prefix FIXTURES_SETUP ${name}_desktop
                           ENVIRONMENT "WINEPREFIX=${TOLVANE_WINEPREFIX}")
      list(APPEND fixtures wine_test_desktop ${name}_desktop)
      string(APPEND properties "\n    RESOURCE_LOCK wine_test_desktop")
    endif()
    string(APPEND properties "\n    FIXTURES_REQUIRED [==[${fixtures}]==]")
  endif()

  # Listing the cases under wine may first have to make the prefix.
  # Value-parameterised cases are named without their value, which the rows
  # of a table print whole.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES)
  if(properties)
    tolvane_set_case_properties(${name} "${properties}")
  endif()
endfunction()
