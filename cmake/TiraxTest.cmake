include(GoogleTest)

# Every test gets the platform's test helpers (throw-away folders, file size limit, free port, ...).
add_library(tirax_test_main STATIC ${CMAKE_CURRENT_LIST_DIR}/TestMain.cpp)
target_link_libraries(tirax_test_main PUBLIC GTest::gtest GTest::gmock $<TARGET_NAME_IF_EXISTS:platform_test_support>)

# The compiled-in paths through which tests and their helpers find fixtures.
function(tirax_add_test_paths target)
    target_compile_definitions(${target} PRIVATE
        TIRAX_TEST_DATA_DIR="${TIRAX_DATA_DIR}"
        TIRAX_TEST_BIN_DIR="${TIRAX_BIN_DIR}"
        TIRAX_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
endfunction()

# tirax_add_test(<name> SOURCES <files...> LIBS <targets...> [RESOURCE_LOCK <lock>])
# Test executables stay outside <build>/bin; fixtures are found through compiled-in paths.
function(tirax_add_test name)
    cmake_parse_arguments(T "" "RESOURCE_LOCK" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} tirax_test_main)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    tirax_add_test_paths(${name})
    if(T_RESOURCE_LOCK)
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES RESOURCE_LOCK ${T_RESOURCE_LOCK})
    else()
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
    endif()
endfunction()

# One test executable per tests/*Test.cpp of a folder, each linked with the given libraries.
# A file that needs the resource lock of the serial server ends in ServerTest.cpp.
# The folder's tests/support/*.cpp become the library <prefix>_test_support, which its tests link
# and which a higher folder's tests may name among their libraries (e.g. kyv_test_support).
function(tirax_add_folder_tests prefix)
    file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*Test.cpp)
    file(GLOB support_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp)
    set(libs ${ARGN})
    if(support_sources)
        set(support ${prefix}_test_support)
        add_library(${support} STATIC ${support_sources})
        target_include_directories(${support} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/tests/support)
        target_link_libraries(${support} PUBLIC ${ARGN} GTest::gtest GTest::gmock)
        if(NOT support STREQUAL "platform_test_support")
            target_link_libraries(${support} PUBLIC $<TARGET_NAME_IF_EXISTS:platform_test_support>)
        endif()
        tirax_add_test_paths(${support})
        set(libs ${support})
    endif()
    foreach(source ${test_sources})
        get_filename_component(stem ${source} NAME_WE)
        if(stem MATCHES "ServerTest$")
            tirax_add_test(${prefix}_${stem} SOURCES ${source} LIBS ${libs} RESOURCE_LOCK portova)
        else()
            tirax_add_test(${prefix}_${stem} SOURCES ${source} LIBS ${libs})
        endif()
    endforeach()
endfunction()
