# Checks what a capture walkthrough run left in its folder besides what its
# captures show.
#   FOLDER           the run's output folder
#   EXPECT_CAPTURES  captures that must be there as 1280 x 720 BMPs, "|"-separated
# The save-slot section removes its own folder at the end of a complete run.
cmake_minimum_required(VERSION 3.20)

string(REPLACE "|" ";" expected "${EXPECT_CAPTURES}")

foreach(name IN LISTS expected)
    set(path "${FOLDER}/${name}")
    if(NOT EXISTS "${path}")
        message(FATAL_ERROR "Missing capture ${name}")
    endif()
    file(READ "${path}" magic OFFSET 0 LIMIT 2 HEX)
    if(NOT magic STREQUAL "424d")
        message(FATAL_ERROR "Capture ${name} is not a BMP")
    endif()
    # Width and height: little-endian 32-bit values at offsets 18 and 22.
    file(READ "${path}" size OFFSET 18 LIMIT 8 HEX)
    string(SUBSTRING "${size}" 0 8 width)
    string(SUBSTRING "${size}" 8 8 height)
    if(NOT width STREQUAL "00050000" OR NOT (height STREQUAL "d0020000" OR height STREQUAL "30fdffff"))
        message(FATAL_ERROR "Capture ${name} is not 1280 x 720 (${width} ${height})")
    endif()
endforeach()

file(GLOB leftovers "${FOLDER}/test-saves-*")
if(leftovers)
    message(FATAL_ERROR "The save-slot folder was left behind: ${leftovers}")
endif()
