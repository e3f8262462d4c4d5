# Runs one mode of the installed game and checks what it left behind.
#   MODE_COMMAND   the command, arguments separated by "|"
#   MODE_OUTPUT    the run's output folder, emptied first
#   MODE_PREPARE   optional command run first, "|"-separated; must succeed
#   MODE_PREFIX    optional value of QUESSAR_CAPTURE_PREFIX for the run
#   EXPECT_EXIT    the exit code (default 0)
#   EXPECT_STDERR  text that standard error must hold
#   EXPECT_FILES   files under MODE_OUTPUT that must exist, "|"-separated
#   EXPECT_ABSENT  files under MODE_OUTPUT that must not exist
#   EXPECT_LINES   "file=count" pairs, "|"-separated
#   EXPECT_HEADERS "file=first line" pairs, "|"-separated
cmake_minimum_required(VERSION 3.20)

function(split out text)
    string(REPLACE "|" ";" items "${text}")
    set(${out} "${items}" PARENT_SCOPE)
endfunction()

if(NOT DEFINED EXPECT_EXIT)
    set(EXPECT_EXIT 0)
endif()
file(REMOVE_RECURSE "${MODE_OUTPUT}")

if(MODE_PREPARE)
    split(prepare "${MODE_PREPARE}")
    execute_process(COMMAND ${prepare} RESULT_VARIABLE code ERROR_VARIABLE err)
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "Preparing the run failed (${code}): ${err}")
    endif()
endif()

if(DEFINED MODE_PREFIX)
    set(ENV{QUESSAR_CAPTURE_PREFIX} "${MODE_PREFIX}")
else()
    unset(ENV{QUESSAR_CAPTURE_PREFIX})
endif()
split(command "${MODE_COMMAND}")
string(TIMESTAMP started "%s")
execute_process(COMMAND ${command} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(TIMESTAMP finished "%s")
math(EXPR seconds "${finished} - ${started}")
message(STATUS "exit ${code} after about ${seconds} s\nstdout: ${out}\nstderr: ${err}")

if(NOT "${code}" STREQUAL "${EXPECT_EXIT}")
    message(FATAL_ERROR "Expected exit code ${EXPECT_EXIT}, got ${code}")
endif()
if(DEFINED EXPECT_STDERR)
    string(FIND "${err}" "${EXPECT_STDERR}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "Standard error lacks \"${EXPECT_STDERR}\"")
    endif()
endif()

split(files "${EXPECT_FILES}")
foreach(name IN LISTS files)
    if(NOT EXISTS "${MODE_OUTPUT}/${name}")
        message(FATAL_ERROR "Missing output ${name}")
    endif()
endforeach()
split(absent "${EXPECT_ABSENT}")
foreach(name IN LISTS absent)
    if(EXISTS "${MODE_OUTPUT}/${name}")
        message(FATAL_ERROR "Unexpected output ${name}")
    endif()
endforeach()

split(counts "${EXPECT_LINES}")
foreach(pair IN LISTS counts)
    string(REGEX MATCH "^([^=]+)=([0-9]+)$" matched "${pair}")
    set(name "${CMAKE_MATCH_1}")
    set(wanted "${CMAKE_MATCH_2}")
    file(STRINGS "${MODE_OUTPUT}/${name}" lines)
    list(LENGTH lines count)
    if(NOT count EQUAL wanted)
        message(FATAL_ERROR "${name} has ${count} lines, expected ${wanted}")
    endif()
endforeach()

split(headers "${EXPECT_HEADERS}")
foreach(pair IN LISTS headers)
    string(REGEX MATCH "^([^=]+)=(.*)$" matched "${pair}")
    set(name "${CMAKE_MATCH_1}")
    set(wanted "${CMAKE_MATCH_2}")
    file(STRINGS "${MODE_OUTPUT}/${name}" lines LIMIT_COUNT 1)
    if(NOT "${lines}" STREQUAL "${wanted}")
        message(FATAL_ERROR "${name} starts with \"${lines}\", expected \"${wanted}\"")
    endif()
endforeach()
