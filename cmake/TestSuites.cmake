# Registers the test program's cases with ctest, one entry per test suite.
#
# Starting the sanitized test program costs far more than most cases do, so each
# suite runs in one process (`--gtest_filter=Suite.*`). ctest still names the
# suite that failed and prints its output, and GoogleTest's brief mode keeps that
# output to the failing cases. Suites listed in tests/own-process.txt keep one
# process per case, for cases that must start from a fresh process.
#
# Included from CMakeLists.txt, it hooks the discovery to the build of the test
# target; run as a script (cmake -P) after each build, it lists the cases and
# writes the ctest file that CTestTestfile.cmake includes.

if(CMAKE_SCRIPT_MODE_FILE)
  # Script mode: TEST_EXE, OUT_FILE, OWN_PROCESS_FILE, TEST_ENV ('|' between
  # variables) are set with -D.
  string(REPLACE "|" ";" TEST_ENV "${TEST_ENV}")
  execute_process(COMMAND "${TEST_EXE}" --gtest_list_tests
    OUTPUT_VARIABLE listing RESULT_VARIABLE rc TIMEOUT 300)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${TEST_EXE} failed (${rc}):\n${listing}")
  endif()
  set(own_process "")
  if(EXISTS "${OWN_PROCESS_FILE}")
    file(STRINGS "${OWN_PROCESS_FILE}" lines)
    foreach(line IN LISTS lines)
      string(STRIP "${line}" line)
      if(line STREQUAL "" OR line MATCHES "^#")
        continue()
      endif()
      list(APPEND own_process "${line}")
    endforeach()
  endif()

  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" listing "${listing}")
  set(suites "")
  set(suite "")
  foreach(line IN LISTS listing)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" stripped)
    if(stripped STREQUAL "")
      continue()
    endif()
    if(NOT line MATCHES "^ ")
      string(REGEX REPLACE "\\.$" "" suite "${stripped}")
      list(APPEND suites "${suite}")
      set(cases_${suite} "")
    else()
      list(APPEND cases_${suite} "${stripped}")
    endif()
  endforeach()

  set(content "# Written by cmake/TestSuites.cmake after each build of the test program.\n")
  set(count 0)
  foreach(suite IN LISTS suites)
    list(FIND own_process "${suite}" alone)
    if(alone EQUAL -1)
      set(names "${suite}")
      set(filters "${suite}.*")
    else()
      set(names "")
      set(filters "")
      foreach(case IN LISTS cases_${suite})
        list(APPEND names "${suite}.${case}")
        list(APPEND filters "${suite}.${case}")
      endforeach()
    endif()
    foreach(name filter IN ZIP_LISTS names filters)
      string(APPEND content
        "add_test([=[${name}]=] [==[${TEST_EXE}]==] [==[--gtest_filter=${filter}]==] --gtest_brief=1)\n"
        "set_tests_properties([=[${name}]=] PROPERTIES ENVIRONMENT [==[${TEST_ENV}]==])\n")
      math(EXPR count "${count} + 1")
    endforeach()
  endforeach()
  if(count EQUAL 0)
    message(FATAL_ERROR "${TEST_EXE} lists no tests")
  endif()
  file(WRITE "${OUT_FILE}.new" "${content}")
  file(RENAME "${OUT_FILE}.new" "${OUT_FILE}")
  return()
endif()

# Configure mode: varnok_register_test_suites(target ENV NAME=VALUE...).
function(varnok_register_test_suites target)
  cmake_parse_arguments(arg "" "" "ENV" ${ARGN})
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(own "${CMAKE_SOURCE_DIR}/tests/own-process.txt")
  string(REPLACE ";" "|" env "${arg_ENV}")
  add_custom_command(OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -D "TEST_EXE=$<TARGET_FILE:${target}>" -D "OUT_FILE=${out}"
            -D "OWN_PROCESS_FILE=${own}" -D "TEST_ENV=${env}"
            -P "${CMAKE_SOURCE_DIR}/cmake/TestSuites.cmake"
    DEPENDS ${target} "${own}" "${CMAKE_SOURCE_DIR}/cmake/TestSuites.cmake"
    COMMENT "Listing the test suites of ${target}"
    VERBATIM)
  add_custom_target(${target}_suites ALL DEPENDS "${out}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${out}")
endfunction()
