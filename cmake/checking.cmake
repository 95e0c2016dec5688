# The checking code (tools/checking): the self-check's stream, the differential comparison, the
# MPFR oracle and the functions of `real` that only the checks use, for the tests, the tools, the
# fuzz targets and the self-check. Nothing of the programs uses it.
add_library(zvalue_checking INTERFACE)
zvalue_expose(zvalue_checking INTERFACE tools/checking)
target_link_libraries(zvalue_checking INTERFACE zvalue_real zvalue_calculation zvalue_number_text
                      zvalue_dialogue)

# The self-check: a fixed stream of calls of every entry point, folded into one digest that every
# target must print; it needs nothing but the libraries.
add_executable(zvalue_selfcheck EXCLUDE_FROM_ALL tools/checking/selfcheck.cpp)
target_link_libraries(zvalue_selfcheck PRIVATE zvalue_checking)
zvalue_declare_uses(zvalue_selfcheck zvalue_checking)
if(WIN32)
  target_link_options(zvalue_selfcheck PRIVATE -static)
endif()
if(CMAKE_CROSSCOMPILING_EMULATOR)
  # The programs as this machine starts them: through the emulator (tools/cross-check, and the
  # screen tests through ZVALUE_PROGRAM).
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
  foreach(program zvalue zvalue_selfcheck)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/${program}-emulated
         CONTENT "#!/bin/sh\nexec ${emulator} $<TARGET_FILE:${program}> \"$@\"\n"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                          WORLD_READ WORLD_EXECUTE)
  endforeach()
endif()

# The batch's test on a target of another machine whose batch has vector lanes, and whose root has
# no GoogleTest: GoogleTest built here from Debian's sources for it, and the test run through the
# emulator (tools/cross-check); and the batch's differential run, by hand through the emulator.
# (Elsewhere the batch of such a target is the plain loop over evaluateZ.)
set(ZVALUE_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, for cross builds")
if(ZVALUE_STATIC_LANES AND CMAKE_CROSSCOMPILING_EMULATOR AND NOT ZVALUE_TESTS
   AND EXISTS ${ZVALUE_GTEST_SOURCE}/CMakeLists.txt)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${ZVALUE_GTEST_SOURCE} googletest EXCLUDE_FROM_ALL)
  find_package(Threads REQUIRED)
  add_executable(zvalue_batch_tests EXCLUDE_FROM_ALL tests/calculation/evaluate_batch_test.cpp)
  target_include_directories(zvalue_batch_tests PRIVATE tests)
  target_link_libraries(zvalue_batch_tests PRIVATE zvalue_checking gtest gtest_main
                        Threads::Threads)
  target_include_directories(zvalue_batch_tests SYSTEM PRIVATE ${CMAKE_BINARY_DIR}/hwy-include)
  target_compile_definitions(zvalue_batch_tests PRIVATE ${ZVALUE_STATIC_LANES_DEFINITIONS})
  add_executable(batch_differential EXCLUDE_FROM_ALL tools/checking/batch_differential.cpp)
  target_include_directories(batch_differential PRIVATE tests)
  target_link_libraries(batch_differential PRIVATE zvalue_checking Threads::Threads)
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/zvalue_batch_tests-emulated
       CONTENT "#!/bin/sh\nexec ${emulator} $<TARGET_FILE:zvalue_batch_tests> \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                        WORLD_READ WORLD_EXECUTE)
else()
  # What cross-check takes for a sign of the test, from a configuration that had it.
  file(REMOVE ${CMAKE_BINARY_DIR}/zvalue_batch_tests-emulated)
endif()
