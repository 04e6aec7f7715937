# Lists a test program's tests after each build and writes the ctest entries
# for it: one entry per test suite, whose tests run in one process (a process
# of a sanitized test program costs most of a second to start, far more than
# most tests), and one entry per test of a WholeProgram* suite, which runs the
# whole program and so is better spread over the cores test by test.
#
# A whole-program test holds the program's one-copy lock, an abstract Unix
# socket, while it runs. Where the machine lets a test make a network namespace
# of its own, each such test runs in one (the lock lives in the namespace), so
# they run side by side; elsewhere they take turns under one resource lock.
#
# Input: TEST_EXECUTABLE, CTEST_FILE, ISOLATE (the launcher that runs a command
# in a namespace of its own, or empty), ENVIRONMENT (a ;-list, passed with | ).
cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" environment "${ENVIRONMENT}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env VARKHOLLOW_HEADLESS=1 "${TEST_EXECUTABLE}" --gtest_list_tests
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE result
  TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
set(suite "")
foreach(line IN LISTS lines)
  # A parameterised test's line ends in a comment naming its parameter.
  string(REGEX REPLACE " *#.*$" "" line "${line}")
  if(line STREQUAL "")
    continue()
  endif()
  # Suite lines are "Name." (with a "Prefix/" when parameterised), test lines
  # are indented; anything else (a line the program prints on its way) is not.
  if(line MATCHES "^[A-Za-z_][A-Za-z0-9_/]*\\.$")
    string(REGEX REPLACE "\\.$" "" suite "${line}")
    if(NOT suite MATCHES "^(.*/)?WholeProgram")
      string(APPEND script "add_test([=[${suite}]=] [=[${TEST_EXECUTABLE}]=] [=[--gtest_filter=${suite}.*]=])\n")
      string(APPEND script "set_tests_properties([=[${suite}]=] PROPERTIES ENVIRONMENT [=[${environment}]=])\n")
    endif()
    continue()
  endif()
  if(NOT line MATCHES "^  [A-Za-z0-9_/]+$")
    continue()
  endif()
  if(suite MATCHES "^(.*/)?WholeProgram")
    string(STRIP "${line}" test)
    set(name "${suite}.${test}")
    string(APPEND script "add_test([=[${name}]=] ${ISOLATE} [=[${TEST_EXECUTABLE}]=] [=[--gtest_filter=${name}]=])\n")
    # The long runs start first, so the short ones fill the cores around them.
    string(APPEND script "set_tests_properties([=[${name}]=] PROPERTIES ENVIRONMENT [=[${environment}]=] COST 1000)\n")
    if(ISOLATE STREQUAL "")
      string(APPEND script "set_tests_properties([=[${name}]=] PROPERTIES RESOURCE_LOCK varkhollow_program)\n")
    endif()
  endif()
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
