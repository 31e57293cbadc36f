# GoogleTest: Debian's libgtest-dev natively; for Windows, Debian's googletest sources compiled
# with the cross compiler.
if(CMAKE_CROSSCOMPILING)
    set(QUON_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
    set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${QUON_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    # Their own sources are not ours to hold to -Werror. (They define the GTest:: aliases.)
    target_compile_options(gtest PRIVATE -Wno-error)
    target_compile_options(gtest_main PRIVATE -Wno-error)
else()
    find_package(GTest REQUIRED)
endif()

# Tests may use the standard library and exceptions; they share the product's no-RTTI ABI so that
# they can derive from its classes.
add_library(quon_test_flags INTERFACE)
target_compile_options(quon_test_flags INTERFACE -fno-rtti)
target_include_directories(quon_test_flags INTERFACE ${CMAKE_SOURCE_DIR})
target_link_libraries(quon_test_flags INTERFACE GTest::gtest)

# quon_add_test(NAME sources... LIBRARIES libs...): one GoogleTest executable, run as one test.
function(quon_add_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES")
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE quon_test_flags quon_test_support ${arg_LIBRARIES}
                          GTest::gtest_main)
    add_test(NAME ${name}
             COMMAND ${CMAKE_SOURCE_DIR}/cmake/without-stdin ${CMAKE_CROSSCOMPILING_EMULATOR}
                     $<TARGET_FILE:${name}> --gtest_color=no)
endfunction()
