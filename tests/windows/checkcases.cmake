# SPDX-License-Identifier: MIT
# Fails unless each pattern of CASES (cli-cases.txt) names at least one test of PROGRAM (the Linux build's
# zentrax_cli_tests), so that the table of what runs on Windows, and what does not and why, stays one of
# real cases. Shows each case left out with its reason.
#   cmake -DPROGRAM=... -DCASES=... -P checkcases.cmake
cmake_minimum_required(VERSION 3.22)
file(STRINGS ${CASES} lines REGEX "^(run|skip) ")
set(missing "")
foreach(line ${lines})
    string(REGEX REPLACE "^(run|skip) +([^ ]+).*" "\\2" pattern "${line}")
    execute_process(COMMAND ${PROGRAM} --gtest_list_tests "--gtest_filter=${pattern}" OUTPUT_VARIABLE listed
        RESULT_VARIABLE status)
    string(REGEX MATCH "\n  [^\n]" found "${listed}")
    if(NOT status EQUAL 0 OR NOT found)
        list(APPEND missing "${pattern}")
    elseif(line MATCHES "^skip ")
        string(REGEX REPLACE "^skip +[^ ]+ +" "" reason "${line}")
        message(STATUS "not on Windows: ${pattern}: ${reason}")
    endif()
endforeach()
if(missing)
    message(FATAL_ERROR "cli-cases.txt names cases the test program does not have: ${missing}")
endif()
