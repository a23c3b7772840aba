# Run after a test executable is built: lists its GoogleTest tests and writes one CTest test per
# suite (all its tests in one process, so the program starts once per suite instead of once per
# test). Called with EXE (the executable), PARAMS (written by runner_suites: WORKDIR, EXCLUDE,
# PROPERTIES) and OUT (the CTest file written).
include("${PARAMS}")
set(filter "")
if(EXCLUDE)
    set(filter "--gtest_filter=-${EXCLUDE}")
endif()
execute_process(COMMAND "${EXE}" --gtest_list_tests ${filter}
                WORKING_DIRECTORY "${WORKDIR}"
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${EXE} failed (${status}):\n${listing}${errors}")
endif()

# Suite lines start at the margin and end with a dot (a comment may follow); test lines are
# indented. Each suite's COST is its number of tests, so that CTest starts the larger ones first.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
        set(suite "${CMAKE_MATCH_1}")
        list(APPEND suites "${suite}")
        set(count_${suite} 0)
    elseif(suite AND line MATCHES "^  [^ ]")
        math(EXPR count_${suite} "${count_${suite}} + 1")
    endif()
endforeach()

set(negative "")
if(EXCLUDE)
    set(negative "-${EXCLUDE}")
endif()
set(text "")
foreach(suite IN LISTS suites)
    if(count_${suite} EQUAL 0)
        continue()
    endif()
    string(APPEND text "add_test([==[${suite}]==] [==[${EXE}]==] "
                       "[==[--gtest_filter=${suite}.*${negative}]==])\n"
                       "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY "
                       "[==[${WORKDIR}]==] COST ${count_${suite}} "
                       "FAIL_REGULAR_EXPRESSION [==[Running 0 tests]==]")
    foreach(word IN LISTS PROPERTIES)
        string(APPEND text " [==[${word}]==]")
    endforeach()
    string(APPEND text ")\n")
endforeach()
file(WRITE "${OUT}" "${text}")
