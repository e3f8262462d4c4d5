# Shared settings for the game's own targets.

set(QUESSAR_WARNINGS -Wall -Wextra)
if(QUESSAR_WERROR)
    list(APPEND QUESSAR_WARNINGS -Werror)
endif()

if(QUESSAR_FUZZ)
    set(QUESSAR_SANITIZE OFF)
    set(QUESSAR_WARNINGS -Wall -Wextra)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

if(QUESSAR_SANITIZE AND QUESSAR_TSAN)
    message(FATAL_ERROR "QUESSAR_SANITIZE and QUESSAR_TSAN need builds of their own")
endif()

if(QUESSAR_TSAN)
    # -O1, as for the other sanitizers, keeps the packed game under the
    # store's executable limit.
    set(QUESSAR_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
    add_compile_options(${QUESSAR_SANITIZER_FLAGS} -O1)
    list(APPEND QUESSAR_WARNINGS -Wno-maybe-uninitialized)
    add_link_options(${QUESSAR_SANITIZER_FLAGS})
endif()

if(QUESSAR_SANITIZE)
    set(QUESSAR_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    # -O1 keeps the instrumented game under the release store's 32 MiB for one
    # executable and the instrumented tests quick; the build keeps its
    # debug information and assertions.
    add_compile_options(${QUESSAR_SANITIZER_FLAGS} -O1)
    # The instrumented, optimised standard library trips g++'s flow analysis
    # into false warnings about uninitialised members.
    list(APPEND QUESSAR_WARNINGS -Wno-maybe-uninitialized)
    add_link_options(${QUESSAR_SANITIZER_FLAGS})
endif()

function(quessar_target_defaults target)
    target_compile_options(${target} PRIVATE ${QUESSAR_WARNINGS})
endfunction()

# A static library from the source files of a folder (all of them, or the ones
# named by SOURCES, less those named by EXCLUDE); a folder without sources yet
# gives an interface library.
function(quessar_library name folder)
    cmake_parse_arguments(LIB "" "" "SOURCES;EXCLUDE;DEPENDS" ${ARGN})
    if(LIB_SOURCES)
        list(TRANSFORM LIB_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/)
        set(sources ${LIB_SOURCES})
    else()
        file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
    endif()
    foreach(excluded IN LISTS LIB_EXCLUDE)
        list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/${excluded})
    endforeach()
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
        quessar_target_defaults(${name})
        target_link_libraries(${name} PUBLIC ${LIB_DEPENDS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} INTERFACE ${LIB_DEPENDS})
    endif()
endfunction()

# One test program per subsystem from the *_test.cpp files of its tests folder.
function(quessar_tests name folder)
    file(GLOB sources CONFIGURE_DEPENDS ${folder}/*_test.cpp)
    if(NOT sources)
        return()
    endif()
    file(GLOB helpers CONFIGURE_DEPENDS ${folder}/*.cpp)
    list(REMOVE_ITEM helpers ${sources})
    add_executable(${name} ${sources} ${helpers})
    quessar_target_defaults(${name})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock)
    # Tests that need the built data folders find them here.
    target_compile_definitions(${name} PRIVATE QUESSAR_GAME_DIR="${QUESSAR_GAME_DIR}")
    add_dependencies(${name} game_data)
    # The discovered tests' properties take one value each (a list would be
    # split into names), so the second driver comes as a modification.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${folder} ENVIRONMENT "SDL_VIDEO_DRIVER=dummy"
                   ENVIRONMENT_MODIFICATION "SDL_AUDIO_DRIVER=set:dummy")
endfunction()

# A benchmark program per <subsystem>_<name>_bench.cpp file, linked with that
# subsystem's library. Benchmarks print their figures; they are not tests.
function(quessar_benchmarks folder)
    file(GLOB sources CONFIGURE_DEPENDS ${folder}/*_bench.cpp)
    foreach(source IN LISTS sources)
        get_filename_component(stem ${source} NAME_WE)
        string(REGEX MATCH "^[a-z]+" subsystem ${stem})
        add_executable(${stem} ${source})
        quessar_target_defaults(${stem})
        target_link_libraries(${stem} PRIVATE quessar_${subsystem})
        target_compile_definitions(${stem} PRIVATE QUESSAR_GAME_DIR="${QUESSAR_GAME_DIR}")
    endforeach()
endfunction()
