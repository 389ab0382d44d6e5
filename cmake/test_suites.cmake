# Run after a test program is linked (cmake -P): lists the program's gtest suites and writes
# the CTest file that runs each suite, the tests of one TEST(Suite, ...) name, as one test
# in a process of its own. A suite's tests share what their process builds once (the model,
# the fonts, the sanitizers' start and leak check), which a process per test would build
# again for every test.
#   PROGRAM      the test program
#   WORKING_DIR  the folder its tests run in
#   OUTPUT       the CTest file to write
#   TIMEOUT      each suite's time limit in seconds
execute_process(COMMAND ${PROGRAM} --gtest_list_tests WORKING_DIRECTORY ${WORKING_DIR} TIMEOUT 60
                RESULT_VARIABLE result OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${listing}${errors}")
endif()
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
set(suite "")
set(count 0)
# The suite's tests in number decide where CTest starts it: the larger first, so that a
# long suite does not begin last, with the other cores idle.
macro(add_suite)
  if(NOT suite STREQUAL "")
    string(APPEND script "add_test([==[${suite}]==] ${PROGRAM} [==[--gtest_filter=${suite}.*]==])\n"
                         "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY ${WORKING_DIR}"
                         " TIMEOUT ${TIMEOUT} COST ${count})\n")
  endif()
endmacro()
foreach(line ${lines})
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.")
    add_suite()
    set(suite ${CMAKE_MATCH_1})
    set(count 0)
  elseif(line MATCHES "^  [A-Za-z_]")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
add_suite()
if(script STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} lists no test")
endif()
file(WRITE ${OUTPUT} "${script}")
