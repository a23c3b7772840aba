# Run after a test executable is built: lists its GoogleTest tests and writes one CTest test per
# suite (all its tests in one process, so the program starts once per suite instead of once per
# test). Called with EXE (the executable), PARAMS (written by runner_suites: WORKDIR, FILTER,
# EXCLUDE, SUFFIX, PROPERTIES) and OUT (the CTest file written).
include("${PARAMS}")
set(negative "")
if(EXCLUDE)
    set(negative "-${EXCLUDE}")
endif()
set(filter "")
if(FILTER OR EXCLUDE)
    set(filter "--gtest_filter=${FILTER}${negative}")
endif()
execute_process(COMMAND "${EXE}" --gtest_list_tests ${filter}
                WORKING_DIRECTORY "${WORKDIR}"
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${EXE} failed (${status}):\n${listing}${errors}")
endif()

# Suite lines start at the margin and end with a dot (a comment may follow); test lines are
# indented (a comment may follow). Each suite's COST is its number of tests, so that CTest starts
# the larger ones first. A FILTER can take part of a suite, so its tests are then named one by one.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
        set(suite "${CMAKE_MATCH_1}")
        list(APPEND suites "${suite}")
        set(count_${suite} 0)
        set(tests_${suite} "")
    elseif(suite AND line MATCHES "^  ([^ ]+)")
        math(EXPR count_${suite} "${count_${suite}} + 1")
        string(APPEND tests_${suite} ":${suite}.${CMAKE_MATCH_1}")
    endif()
endforeach()

set(text "")
foreach(suite IN LISTS suites)
    if(count_${suite} EQUAL 0)
        continue()
    endif()
    set(pattern "${suite}.*${negative}")
    if(FILTER)
        string(SUBSTRING "${tests_${suite}}" 1 -1 pattern)
    endif()
    string(APPEND text "add_test([==[${suite}${SUFFIX}]==] [==[${EXE}]==] "
                       "[==[--gtest_filter=${pattern}]==])\n"
                       "set_tests_properties([==[${suite}${SUFFIX}]==] PROPERTIES WORKING_DIRECTORY "
                       "[==[${WORKDIR}]==] COST ${count_${suite}} "
                       "FAIL_REGULAR_EXPRESSION [==[Running 0 tests]==]")
    foreach(word IN LISTS PROPERTIES)
        string(APPEND text " [==[${word}]==]")
    endforeach()
    string(APPEND text ")\n")
endforeach()
file(WRITE "${OUT}" "${text}")
