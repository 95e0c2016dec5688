# The C library's tests (make test, make test-sanitize, make test-capi-threads): every entry
# point, the C++ header, the header compiled as C with every warning, and the example zvalue-rows
# over zvalue-table's fixtures.
file(GLOB CAPI_TEST_SOURCES CONFIGURE_DEPENDS capi/tests/*.cpp capi/tests/*.c)
# The example zvalue-rows, which the tests run over zvalue-table's fixtures.
add_executable(zvalue_rows_example examples/c/zvalue-rows.c)
set_target_properties(zvalue_rows_example PROPERTIES OUTPUT_NAME zvalue-rows C_STANDARD 99)
target_link_libraries(zvalue_rows_example PRIVATE zvalue_shared)
target_compile_options(zvalue_rows_example PRIVATE ${zvalue_thread_sanitizer})
target_link_options(zvalue_rows_example PRIVATE ${zvalue_thread_sanitizer})
add_executable(zvalue_capi_tests ${CAPI_TEST_SOURCES} tests/table/table_fixtures.cpp)
set_source_files_properties(capi/tests/header_in_c.c PROPERTIES COMPILE_OPTIONS "-std=c99;-pedantic")
target_include_directories(zvalue_capi_tests PRIVATE tests)
target_link_libraries(zvalue_capi_tests PRIVATE zvalue_shared GTest::gtest GTest::gtest_main
                      Threads::Threads)
target_compile_definitions(zvalue_capi_tests PRIVATE
  ZVALUE_TABLE_PROGRAM="$<TARGET_FILE:zvalue-table>"
  ZVALUE_EVALUATION_TABLE="${CMAKE_SOURCE_DIR}/tests/table/evaluation_table.txt"
  ZVALUE_TABLE_FIXTURES="${CMAKE_SOURCE_DIR}/tests/table/fixtures"
  ZVALUE_ROWS_PROGRAM="$<TARGET_FILE:zvalue_rows_example>"
  ZVALUE_PROJECT_VERSION="${PROJECT_VERSION}")
add_dependencies(zvalue_capi_tests zvalue-table zvalue_rows_example)
target_compile_options(zvalue_capi_tests PRIVATE ${zvalue_thread_sanitizer})
target_link_options(zvalue_capi_tests PRIVATE ${zvalue_thread_sanitizer})
gtest_discover_tests(zvalue_capi_tests DISCOVERY_TIMEOUT 60)
