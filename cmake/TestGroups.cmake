# Run as a script (cmake -P) after a test program is linked: lists the
# program's cases and writes the CTest file that runs them, a test suite at a
# time and at most CASES cases in one process.
#
# A case costs little next to the start of its program under the sanitizers
# (loading, relocation, the leak check at the end; for the GUI programs a
# virtual display, the web engine and the software renderer's shaders), so
# each process runs a group of cases of one suite. The groups are named
# "<suite>.* (<program>)", or "<suite>.*[k/n] (<program>)" where a suite is
# split; each writes its cases' results to RESULTS_DIR/<name>.xml, every run
# of characters other than letters, digits, "_", "." and "-" in the name
# made one "_". The test command counts the cases from these files.
#
# Variables: TEST_TARGET, TEST_EXECUTABLE, TEST_EXECUTOR (a list, may be
# empty), CASES, COST (of a case, to order the groups), TIMEOUT (of a single
# case), ENVIRONMENT (a list, may be empty), RESULTS_DIR, CTEST_FILE.
cmake_minimum_required(VERSION 3.25)

foreach(var TEST_TARGET TEST_EXECUTABLE CASES COST TIMEOUT RESULTS_DIR CTEST_FILE)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "TestGroups: ${var} is not set")
  endif()
endforeach()

execute_process(COMMAND ${TEST_EXECUTOR} "${TEST_EXECUTABLE}" --gtest_list_tests
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0)
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests ended with ${status}:\n${listing}\n${errors}")
endif()

# "Suite." lines, each followed by its "  Case" lines; either may end in a
# comment ("  # GetParam() = ...") that is not part of the name.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "  #.*$" "" line "${line}")
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "(^|/)DISABLED_")
      set(suite "")
    else()
      list(APPEND suites "${suite}")
      list(LENGTH suites suites_count)
      set(cases_${suites_count} "")
    endif()
  elseif(line MATCHES "^  ([^ ]+)$" AND NOT suite STREQUAL "")
    set(name "${CMAKE_MATCH_1}")
    if(NOT name MATCHES "^DISABLED_")
      list(APPEND cases_${suites_count} "${name}")
    endif()
  endif()
endforeach()

function(quoted out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  string(REPLACE "$" "\\$" value "${value}")
  string(REPLACE ";" "\\;" value "${value}")
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()

set(executor "")
foreach(word IN LISTS TEST_EXECUTOR)
  quoted(q "${word}")
  string(APPEND executor " ${q}")
endforeach()
quoted(exe "${TEST_EXECUTABLE}")
set(environment "")
if(NOT "${ENVIRONMENT}" STREQUAL "")
  quoted(environment "${ENVIRONMENT}")
  set(environment " ENVIRONMENT ${environment}")
endif()

set(content "# Written by TestGroups.cmake for ${TEST_TARGET}; do not edit.\n")
set(group 0)
set(index 0)
foreach(suite IN LISTS suites)
  math(EXPR index "${index} + 1")
  set(cases "${cases_${index}}")
  list(LENGTH cases count)
  if(count EQUAL 0)
    continue()
  endif()
  # Equal parts of at most CASES cases.
  math(EXPR parts "(${count} + ${CASES} - 1) / ${CASES}")
  math(EXPR last_part "${parts} - 1")
  foreach(part RANGE 0 ${last_part})
    math(EXPR first "${part} * ${count} / ${parts}")
    math(EXPR end "(${part} + 1) * ${count} / ${parts}")
    math(EXPR size "${end} - ${first}")
    if(parts EQUAL 1)
      set(filter "${suite}.*")
      set(name "${suite}.* (${TEST_TARGET})")
    else()
      list(SUBLIST cases ${first} ${size} chunk)
      list(TRANSFORM chunk PREPEND "${suite}.")
      list(JOIN chunk ":" filter)
      math(EXPR shown "${part} + 1")
      set(name "${suite}.*[${shown}/${parts}] (${TEST_TARGET})")
    endif()
    # The results file is named after the test, every run of characters
    # other than letters, digits, "_", "." and "-" made one "_".
    string(REGEX REPLACE "[^A-Za-z0-9_.-]+" "_" results "${name}")
    math(EXPR group "${group} + 1")
    # A group may take as long as its cases together, up to half an hour.
    math(EXPR timeout "${TIMEOUT} * ${size}")
    if(timeout GREATER 1800)
      set(timeout 1800)
    endif()
    if(timeout LESS TIMEOUT)
      set(timeout ${TIMEOUT})
    endif()
    quoted(qname "${name}")
    quoted(qfilter "--gtest_filter=${filter}")
    quoted(qoutput "--gtest_output=xml:${RESULTS_DIR}/${results}.xml")
    # CTest starts the costliest groups first, so that no long group starts
    # when the others are done: a group costs COST for each case.
    math(EXPR cost "${COST} * ${size}")
    string(APPEND content "add_test(${qname}${executor} ${exe} ${qfilter} ${qoutput})\n"
                          "set_tests_properties(${qname} PROPERTIES TIMEOUT ${timeout} COST ${cost}${environment})\n")
  endforeach()
endforeach()

if(group EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists no cases")
endif()
file(WRITE "${CTEST_FILE}.new" "${content}")
file(RENAME "${CTEST_FILE}.new" "${CTEST_FILE}")
