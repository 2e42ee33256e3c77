# Run as a script (cmake -P) after a test program is linked: lists the
# program's cases and writes the CTest file that runs them, a test suite at a
# time and at most CASES cases in one process.
#
# A case costs little next to the start of its program under the sanitizers
# (loading, relocation, the leak check at the end; for the GUI programs a
# virtual display, the web engine and the software renderer's shaders), so
# each process runs a group of cases: a suite of more than CASES cases in
# equal parts, and whole suites of fewer, one after the other in the
# program's order, together as long as they come to at most CASES cases
# (with PACK OFF each suite alone). The groups are named
# "<suite>.* (<program>)", "<first suite>.* to <last suite>.* (<program>)"
# for suites together, or "<suite>.*[k/n] (<program>)" where a suite is
# split; each writes its cases' results to RESULTS_DIR/<name>.xml and the
# record of its cases to RESULTS_DIR/<name>.cases, every run of characters
# other than letters, digits, "_", "." and "-" in the name made one "_".
#
# Each group runs through GUARD (hm_test_guard), which passes it only when
# the record proves that every case ran to its end, stops a case after
# TIMEOUT seconds (the program's watchdog, armed for each case, each
# suite's set-up and the program's end) and the whole group at its own
# limit (TIMEOUT for each case and one more for the end, at most half an
# hour); CTest's limit of the group lies a minute beyond, should the guard
# itself hang. The disabled cases are in the groups' filters too (a suite's
# own in its last group, the cases of suites without any other case in the
# program's last group), so that each group's record lists them: the test
# command counts them as skipped.
#
# Variables: TEST_TARGET, TEST_EXECUTABLE, TEST_EXECUTOR (a list, may be
# empty), GUARD, CASES, PACK (ON or OFF), COST (of a case, to order the
# groups), TIMEOUT (of a single case), ENVIRONMENT (a list, may be empty),
# RESULTS_DIR, CTEST_FILE.
cmake_minimum_required(VERSION 3.25)

foreach(var TEST_TARGET TEST_EXECUTABLE GUARD CASES PACK COST TIMEOUT RESULTS_DIR CTEST_FILE)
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
# comment ("  # GetParam() = ...") that is not part of the name. The cases
# to run of the suite k are cases_k, its disabled ones disabled_k; a
# disabled suite's cases are all disabled.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suites_count 0)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "  #.*$" "" line "${line}")
  if(line MATCHES "^([^ ].*)\\.$")
    list(APPEND suites "${CMAKE_MATCH_1}")
    list(LENGTH suites suites_count)
    set(cases_${suites_count} "")
    set(disabled_${suites_count} "")
    set(suite_disabled OFF)
    if(CMAKE_MATCH_1 MATCHES "(^|/)DISABLED_")
      set(suite_disabled ON)
    endif()
  elseif(line MATCHES "^  ([^ ]+)$" AND suites_count GREATER 0)
    set(name "${CMAKE_MATCH_1}")
    if(suite_disabled OR name MATCHES "^DISABLED_")
      list(APPEND disabled_${suites_count} "${name}")
    else()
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

quoted(guard "${GUARD}")

# The groups: name, case filter and number of cases each. Whole suites wait
# in pack until the next one would make it more than CASES cases.
set(group 0)
set(index 0)
set(lone_disabled "")
set(pack "")
set(pack_size 0)
macro(close_pack)
  list(LENGTH pack pack_count)
  if(pack_count GREATER 0)
    math(EXPR group "${group} + 1")
    list(GET pack 0 first_suite)
    if(pack_count EQUAL 1)
      set(group_name_${group} "${first_suite}.* (${TEST_TARGET})")
    else()
      list(GET pack -1 last_suite)
      set(group_name_${group} "${first_suite}.* to ${last_suite}.* (${TEST_TARGET})")
    endif()
    list(TRANSFORM pack APPEND ".*")
    list(JOIN pack ":" group_filter_${group})
    set(group_size_${group} ${pack_size})
    set(pack "")
    set(pack_size 0)
  endif()
endmacro()
foreach(suite IN LISTS suites)
  math(EXPR index "${index} + 1")
  set(cases "${cases_${index}}")
  set(disabled "${disabled_${index}}")
  list(LENGTH cases count)
  if(count EQUAL 0)
    if(NOT disabled STREQUAL "")
      list(APPEND lone_disabled "${suite}.*")
    endif()
    continue()
  endif()
  if(count LESS_EQUAL CASES)
    math(EXPR together "${pack_size} + ${count}")
    if(together GREATER CASES)
      close_pack()
    endif()
    list(APPEND pack "${suite}")
    math(EXPR pack_size "${pack_size} + ${count}")
    if(NOT PACK)
      close_pack()
    endif()
    continue()
  endif()
  close_pack()
  # Equal parts of at most CASES cases.
  math(EXPR parts "(${count} + ${CASES} - 1) / ${CASES}")
  math(EXPR last_part "${parts} - 1")
  foreach(part RANGE 0 ${last_part})
    math(EXPR first "${part} * ${count} / ${parts}")
    math(EXPR end "(${part} + 1) * ${count} / ${parts}")
    math(EXPR size "${end} - ${first}")
    math(EXPR group "${group} + 1")
    list(SUBLIST cases ${first} ${size} chunk)
    if(part EQUAL last_part)
      list(APPEND chunk ${disabled})
    endif()
    list(TRANSFORM chunk PREPEND "${suite}.")
    list(JOIN chunk ":" group_filter_${group})
    math(EXPR shown "${part} + 1")
    set(group_name_${group} "${suite}.*[${shown}/${parts}] (${TEST_TARGET})")
    set(group_size_${group} ${size})
  endforeach()
endforeach()
close_pack()

if(group EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists no cases")
endif()
foreach(pattern IN LISTS lone_disabled)
  string(APPEND group_filter_${group} ":${pattern}")
endforeach()

set(content "# Written by TestGroups.cmake for ${TEST_TARGET}; do not edit.\n")
foreach(g RANGE 1 ${group})
  set(name "${group_name_${g}}")
  set(size ${group_size_${g}})
  # The results files are named after the test, every run of characters
  # other than letters, digits, "_", "." and "-" made one "_".
  string(REGEX REPLACE "[^A-Za-z0-9_.-]+" "_" results "${name}")
  # A group may take as long as its cases together and its program's end
  # (which the watchdog gives a case's limit too), up to half an hour.
  math(EXPR limit "${TIMEOUT} * (${size} + 1)")
  if(limit GREATER 1800)
    set(limit 1800)
  endif()
  math(EXPR ctest_limit "${limit} + 60")
  quoted(qname "${name}")
  quoted(qrecord "${RESULTS_DIR}/${results}.cases")
  quoted(qfilter "--gtest_filter=${group_filter_${g}}")
  quoted(qoutput "--gtest_output=xml:${RESULTS_DIR}/${results}.xml")
  # CTest starts the costliest groups first, so that no long group starts
  # when the others are done: a group costs COST for each case.
  math(EXPR cost "${COST} * ${size}")
  string(APPEND content "add_test(${qname} ${guard} ${qrecord} ${TIMEOUT} ${limit}${executor} ${exe} ${qfilter} ${qoutput})\n"
                        "set_tests_properties(${qname} PROPERTIES TIMEOUT ${ctest_limit} COST ${cost}${environment})\n")
endforeach()

file(WRITE "${CTEST_FILE}.new" "${content}")
file(RENAME "${CTEST_FILE}.new" "${CTEST_FILE}")
