# The tests (make test): the unit tests, the self-check against MPFR, the differential tools,
# the screen tests on a pseudo-terminal and zvalue-table's tests.
option(ZVALUE_TESTS "Build the tests (needs GoogleTest, MPFR and libvterm)" OFF)
if(ZVALUE_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(MPFR REQUIRED IMPORTED_TARGET mpfr)
  find_package(Threads REQUIRED)

  file(GLOB UNIT_TEST_SOURCES CONFIGURE_DEPENDS tests/real/*.cpp tests/calculation/*.cpp
       tests/number_text/*.cpp tests/charset/*.cpp tests/io/*.cpp tests/console/*.cpp
       tests/dialogue/*.cpp tests/messages/*.cpp tests/texts/*.cpp)
  # The tests of a room that run the programs as processes go with zvalue-table's tests.
  set(PROGRAM_TEST_SOURCES ${CMAKE_SOURCE_DIR}/tests/console/windows_console_test.cpp
      ${CMAKE_SOURCE_DIR}/tests/messages/messages_language_test.cpp)
  list(REMOVE_ITEM UNIT_TEST_SOURCES ${PROGRAM_TEST_SOURCES})
  add_executable(zvalue_tests ${UNIT_TEST_SOURCES})
  target_include_directories(zvalue_tests PRIVATE tests)
  target_link_libraries(zvalue_tests PRIVATE zvalue_lib zvalue_checking GTest::gtest
                        GTest::gtest_main PkgConfig::MPFR gmp Threads::Threads)
  # The batch's test runs it on every instruction set of the lanes in turn.
  if(ZVALUE_HAVE_LANES)
    target_compile_definitions(zvalue_tests PRIVATE ZVALUE_LANES)
    target_link_libraries(zvalue_tests PRIVATE hwy::hwy)
  endif()
  include(GoogleTest)
  gtest_discover_tests(zvalue_tests DISCOVERY_TIMEOUT 60)

  # The same stream with every result checked against MPFR, in chunks that run side by side;
  # and the self-check itself, which fails unless it prints the checked digest.
  add_executable(zvalue_selfcheck_tests tests/selfcheck/selfcheck_test.cpp)
  target_link_libraries(zvalue_selfcheck_tests PRIVATE zvalue_checking GTest::gtest
                        GTest::gtest_main PkgConfig::MPFR gmp)
  gtest_discover_tests(zvalue_selfcheck_tests DISCOVERY_TIMEOUT 60)
  add_dependencies(zvalue_selfcheck_tests zvalue_selfcheck)
  add_test(NAME zvalue_selfcheck COMMAND zvalue_selfcheck)

  # The full differential run of the arithmetic and the search for its hard cases.
  foreach(tool real_differential find_hard_cases)
    add_executable(${tool} tools/checking/${tool}.cpp)
    target_link_libraries(${tool} PRIVATE zvalue_checking PkgConfig::MPFR gmp Threads::Threads)
  endforeach()

  # The batch evaluation against that of one pair, bit for bit: a small run here, 10^9 pairs by
  # hand (make batch-differential).
  add_executable(batch_differential tools/checking/batch_differential.cpp)
  target_include_directories(batch_differential PRIVATE tests)
  target_link_libraries(batch_differential PRIVATE zvalue_checking Threads::Threads)
  add_test(NAME batch_differential COMMAND batch_differential 4000000 2)

  # The real program on a pseudo-terminal read through libvterm, for the screen and table tests.
  pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET vterm)
  add_library(zvalue_pty_screen STATIC tests/screen/child_process.cpp tests/screen/pty_screen.cpp
            tests/screen/slow_link.cpp
            tests/screen/tmux_pane.cpp)
  target_include_directories(zvalue_pty_screen PUBLIC tests)
  target_link_libraries(zvalue_pty_screen PUBLIC GTest::gtest GTest::gtest_main PkgConfig::VTERM util)
  target_compile_definitions(zvalue_pty_screen PRIVATE ZVALUE_PROGRAM="$<TARGET_FILE:zvalue>")
  add_dependencies(zvalue_pty_screen zvalue)

  file(GLOB SCREEN_TEST_SOURCES CONFIGURE_DEPENDS tests/screen/*_test.cpp)
  add_executable(zvalue_screen_tests ${SCREEN_TEST_SOURCES})
  target_link_libraries(zvalue_screen_tests PRIVATE zvalue_pty_screen)
  # tools/run-zvalue, which make run starts the program with; the version --version must say.
  target_compile_definitions(zvalue_screen_tests PRIVATE ZVALUE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                             ZVALUE_PROJECT_VERSION="${PROJECT_VERSION}")
  gtest_discover_tests(zvalue_screen_tests DISCOVERY_TIMEOUT 60)

  # zvalue-table as a process, and its z column against the dialogue on a pseudo-terminal.
  file(GLOB TABLE_TEST_SOURCES CONFIGURE_DEPENDS tests/table/*.cpp)
  add_executable(zvalue_table_tests ${TABLE_TEST_SOURCES} ${PROGRAM_TEST_SOURCES})
  target_link_libraries(zvalue_table_tests PRIVATE zvalue_pty_screen zvalue_table zvalue_charset)
  # The files of csv-spectrum, which make test installs with npm ci.
  set(ZVALUE_CSV_SPECTRUM "" CACHE PATH "Where npm ci installed the csv-spectrum package")
  target_compile_definitions(zvalue_table_tests PRIVATE ZVALUE_TABLE_PROGRAM="$<TARGET_FILE:zvalue-table>"
                             ZVALUE_CSV_SPECTRUM="${ZVALUE_CSV_SPECTRUM}"
                             ZVALUE_TABLE_FIXTURES="${CMAKE_SOURCE_DIR}/tests/table/fixtures"
                             ZVALUE_PROJECT_VERSION="${PROJECT_VERSION}")
  add_dependencies(zvalue_table_tests zvalue-table zvalue_catalogs)
  # The catalogs of the build, and where the tests generate the locales the system lacks.
  target_compile_definitions(zvalue_table_tests PRIVATE
                             ZVALUE_CATALOGS="${CMAKE_BINARY_DIR}/locale"
                             ZVALUE_TEST_LOCALES="${CMAKE_BINARY_DIR}/test-locales")
  gtest_discover_tests(zvalue_table_tests DISCOVERY_TIMEOUT 60)

  # make help lists every .PHONY target of the Makefile.
  add_test(NAME build.make_help
           COMMAND ${CMAKE_SOURCE_DIR}/tests/build/make_help_test.sh ${CMAKE_SOURCE_DIR})
  # Which sources each platform builds, by their names.
  add_test(NAME build.platform_sources
           COMMAND ${CMAKE_COMMAND} -P ${CMAKE_SOURCE_DIR}/tests/build/platform_sources_test.cmake)

  # The C library's own tests, where it is built.
  if(TARGET zvalue_shared)
    include(capi/tests/tests.cmake)
  endif()
  # The check that declared uses are the includes, on a tree of its own.
  add_test(NAME build.check_uses
           COMMAND ${CMAKE_SOURCE_DIR}/tests/build/check_uses_test.sh ${CMAKE_SOURCE_DIR})
endif()
