# Approved copies of what the captures show: tests/capture/approved/<set>/
# holds one small picture per capture, the mean colour of each 8 x 8 region
# of the frame (tools/capture_check). A check test holds a run's captures
# against them; `make approve-captures` runs every set afresh and rewrites
# the copies of the captures that changed.
include_guard(GLOBAL)

set(QUESSAR_APPROVED_CAPTURES ${PROJECT_SOURCE_DIR}/tests/capture/approved)
if(NOT TARGET approve_captures)
    add_custom_target(approve_captures)
endif()

# quessar_approved_captures(<set> RUN <test> FOLDER <folder> MODE <option>...
#                           [ONLY <capture>...])
# The test <test>_approved checks the captures <test> leaves in <folder>;
# the target approve_captures_<set> runs the same mode into a scratch folder
# and approves what it wrote. ONLY limits the set to the captures named.
function(quessar_approved_captures set)
    cmake_parse_arguments(PARSE_ARGV 1 approved "" "RUN;FOLDER" "MODE;ONLY")
    set(only "")
    if(approved_ONLY)
        string(REPLACE ";" "," names "${approved_ONLY}")
        set(only --only ${names})
    endif()
    set(check_tool $<TARGET_FILE:quessar_capture_check>)
    set(approved_folder ${QUESSAR_APPROVED_CAPTURES}/${set})

    add_test(NAME ${approved_RUN}_approved
        COMMAND ${check_tool} check --name ${set} --captures ${approved_FOLDER} --approved ${approved_folder}
                --report ${CMAKE_BINARY_DIR}/capture-mismatches/${set} ${only})
    set_tests_properties(${approved_RUN}_approved PROPERTIES FIXTURES_REQUIRED ${approved_RUN}_run)

    # The scratch run is removed once approved: the pictures of what changed
    # stay in capture-approvals/<set>.
    set(scratch ${CMAKE_BINARY_DIR}/approval-runs/${set})
    add_custom_target(approve_captures_${set}
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${scratch}
        COMMAND ${CMAKE_COMMAND} -E env --unset=QUESSAR_CAPTURE_PREFIX
                ${QUESSAR_INSTALLED_LAUNCHER} ${approved_MODE} ${scratch}
        COMMAND ${check_tool} approve --name ${set} --captures ${scratch} --approved ${approved_folder}
                --report ${CMAKE_BINARY_DIR}/capture-approvals/${set} ${only}
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${scratch}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        COMMENT "Approving the ${set} captures"
        VERBATIM)
    add_dependencies(approve_captures_${set} quessar_install quessar_capture_check)
    add_dependencies(approve_captures approve_captures_${set})
endfunction()
