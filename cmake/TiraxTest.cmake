include(GoogleTest)

add_library(tirax_test_main STATIC ${CMAKE_CURRENT_LIST_DIR}/TestMain.cpp)
target_link_libraries(tirax_test_main PUBLIC GTest::gtest GTest::gmock)

# tirax_add_test(<name> SOURCES <files...> LIBS <targets...> [RESOURCE_LOCK <lock>])
# Test executables stay outside <build>/bin; fixtures are found through compiled-in paths.
function(tirax_add_test name)
    cmake_parse_arguments(T "" "RESOURCE_LOCK" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} tirax_test_main)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_compile_definitions(${name} PRIVATE
        TIRAX_TEST_DATA_DIR="${TIRAX_DATA_DIR}"
        TIRAX_TEST_BIN_DIR="${TIRAX_BIN_DIR}"
        TIRAX_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
    if(T_RESOURCE_LOCK)
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES RESOURCE_LOCK ${T_RESOURCE_LOCK})
    else()
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
    endif()
endfunction()

# One test executable per tests/*Test.cpp of a folder, each linked with the given libraries.
# A file that needs the resource lock of the serial server ends in ServerTest.cpp.
function(tirax_add_folder_tests prefix)
    file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*Test.cpp)
    file(GLOB support_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp)
    foreach(source ${test_sources})
        get_filename_component(stem ${source} NAME_WE)
        if(stem MATCHES "ServerTest$")
            tirax_add_test(${prefix}_${stem} SOURCES ${source} ${support_sources} LIBS ${ARGN} RESOURCE_LOCK portova)
        else()
            tirax_add_test(${prefix}_${stem} SOURCES ${source} ${support_sources} LIBS ${ARGN})
        endif()
    endforeach()
endfunction()
