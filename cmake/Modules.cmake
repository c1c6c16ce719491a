# quarn_module(NAME DIR DEPS...): a static library of every source in DIR.
# Globbing keeps adding a file a one-step change; CONFIGURE_DEPENDS re-globs on build.
function(quarn_module name dir)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(NOT sources)
        # A module still being written: headers only until its first source lands.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARGN})
        return()
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${QUARN_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# The shared main of the test binaries.
function(quarn_test_main_library)
    if(NOT TARGET quarn_test_main)
        add_library(quarn_test_main STATIC ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp)
        target_link_libraries(quarn_test_main PUBLIC quarn_engine_core GTest::gtest)
        target_compile_options(quarn_test_main PRIVATE ${QUARN_WARNINGS})
    endif()
endfunction()

# quarn_test(NAME DIR DEPS... [WHOLE]): one GoogleTest binary of every test source in DIR. Its tests
# are separate ctest tests, unless WHOLE makes the binary one: for binaries that start a service
# (a PostgreSQL cluster) once for all their tests.
function(quarn_test name dir)
    cmake_parse_arguments(PARSE_ARGV 2 QUARN_TEST "WHOLE" "" "")
    set(ARGN ${QUARN_TEST_UNPARSED_ARGUMENTS})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(NOT sources)
        return()
    endif()
    quarn_test_main_library()
    add_executable(${name} ${sources})
    target_compile_options(${name} PRIVATE ${QUARN_WARNINGS})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${ARGN} quarn_test_main GTest::gtest GTest::gmock)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    if(QUARN_TEST_WHOLE)
        add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
        set_tests_properties(${name} PROPERTIES LABELS ${name} ENVIRONMENT "QUARN_DATA_DIR=${QUARN_DATA_DIR}"
            ENVIRONMENT_MODIFICATION "QUARN_SOURCE_DIR=set:${CMAKE_SOURCE_DIR}")
        return()
    endif()
    gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
        # One variable per property: a list value would be split into separate arguments here.
        PROPERTIES LABELS ${name} ENVIRONMENT "QUARN_DATA_DIR=${QUARN_DATA_DIR}"
        ENVIRONMENT_MODIFICATION "QUARN_SOURCE_DIR=set:${CMAKE_SOURCE_DIR}"
        DISCOVERY_TIMEOUT 60)
endfunction()
