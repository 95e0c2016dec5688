# libzvalue: the C API (include/zvalue, src/capi) over the code of real, calculation,
# number_text and the table session (with the charsets and messages it uses), as libzvalue.so.1
# and libzvalue.a, with zvalue.pc, a CMake package, the page zvalue(3), its tests, its benchmark
# and its three Debian packages. The programs go on linking the static libraries of the folders;
# the C API compiles those sources a second time as position-independent code with hidden
# symbols, so that the programs' code stays as it is.
# A Unix library: not for the Windows programs nor the web module.
if(WIN32 OR ZVALUE_WEB)
  return()
endif()
enable_language(C)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
# The libraries go where Debian's linker, pkg-config and CMake look for those of this machine's
# architecture, under any prefix: lib/x86_64-linux-gnu.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(zvalue_libdir lib/${CMAKE_LIBRARY_ARCHITECTURE})
else()
  set(zvalue_libdir ${CMAKE_INSTALL_LIBDIR})
endif()

# The code of the folders, each source with the view of the headers its own library has.
set(zvalue_capi_rooms)
foreach(library zvalue_real zvalue_calculation zvalue_number_text zvalue_texts zvalue_charset
        zvalue_messages zvalue_table)
  get_target_property(sources ${library} SOURCES)
  add_library(${library}_pic OBJECT ${sources})
  target_include_directories(${library}_pic PRIVATE
                             $<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>)
  list(APPEND zvalue_capi_rooms $<TARGET_OBJECTS:${library}_pic>)
  set(zvalue_capi_objects ${zvalue_capi_objects} ${library}_pic)
endforeach()
# The entry points, which see the table session but not the messages.
file(GLOB zvalue_capi_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/capi/*.cpp)
add_library(zvalue_capi OBJECT ${zvalue_capi_sources})
target_include_directories(zvalue_capi PRIVATE ${ZVALUE_CAPI_INCLUDE}
  $<TARGET_PROPERTY:zvalue_table,INTERFACE_INCLUDE_DIRECTORIES>
  $<TARGET_PROPERTY:zvalue_texts,INTERFACE_INCLUDE_DIRECTORIES>
  $<TARGET_PROPERTY:zvalue_charset,INTERFACE_INCLUDE_DIRECTORIES>)
zvalue_declare_uses(zvalue_capi zvalue_real zvalue_calculation zvalue_number_text zvalue_texts
                    zvalue_charset zvalue_table)
list(APPEND zvalue_capi_objects zvalue_capi)
foreach(objects ${zvalue_capi_objects})
  set_target_properties(${objects} PROPERTIES POSITION_INDEPENDENT_CODE ON
                        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_compile_definitions(${objects} PRIVATE ZVALUE_BUILDING_LIBRARY)
  zvalue_optimise(${objects})
endforeach()

# The library and its tests under ThreadSanitizer (make test-capi-threads), which reports any
# state that threads share.
option(ZVALUE_THREAD_SANITIZE "Build the C API and its tests with ThreadSanitizer" OFF)
if(ZVALUE_THREAD_SANITIZE)
  set(zvalue_thread_sanitizer -fsanitize=thread)
endif()
foreach(objects ${zvalue_capi_objects})
  target_compile_options(${objects} PRIVATE ${zvalue_thread_sanitizer})
endforeach()

set(zvalue_capi_map ${CMAKE_SOURCE_DIR}/src/capi/libzvalue.map)
add_library(zvalue_shared SHARED $<TARGET_OBJECTS:zvalue_capi> ${zvalue_capi_rooms})
add_library(zvalue_static STATIC $<TARGET_OBJECTS:zvalue_capi> ${zvalue_capi_rooms})
set_target_properties(zvalue_shared PROPERTIES OUTPUT_NAME zvalue EXPORT_NAME zvalue
                      VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
                      LINK_DEPENDS ${zvalue_capi_map})
set_target_properties(zvalue_static PROPERTIES OUTPUT_NAME zvalue EXPORT_NAME zvalue_static)
target_link_options(zvalue_shared PRIVATE -Wl,--version-script=${zvalue_capi_map}
                    -Wl,--no-undefined ${zvalue_thread_sanitizer})
# The static library's code needs the C++ runtime of whatever links it.
target_link_libraries(zvalue_static INTERFACE stdc++ m)
foreach(library zvalue_shared zvalue_static)
  target_include_directories(${library} INTERFACE $<BUILD_INTERFACE:${ZVALUE_CAPI_INCLUDE}>
                             $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
endforeach()

# pkg-config's file finds the tree from where it lies.
file(RELATIVE_PATH ZVALUE_PC_TO_PREFIX /prefix/${zvalue_libdir}/pkgconfig /prefix)
configure_file(${CMAKE_SOURCE_DIR}/src/capi/zvalue.pc.in zvalue.pc @ONLY)
configure_package_config_file(${CMAKE_SOURCE_DIR}/src/capi/zvalueConfig.cmake.in
                              zvalueConfig.cmake
                              INSTALL_DESTINATION ${zvalue_libdir}/cmake/zvalue)
write_basic_package_version_file(zvalueConfigVersion.cmake COMPATIBILITY SameMajorVersion)

# The shared library in libzvalue1, not executable, as Debian has them; its link for the linker,
# the static library and the rest in libzvalue-dev.
install(TARGETS zvalue_shared EXPORT zvalueTargets
        LIBRARY DESTINATION ${zvalue_libdir} COMPONENT library
          NAMELINK_COMPONENT development
          PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(TARGETS zvalue_static EXPORT zvalueTargets
        ARCHIVE DESTINATION ${zvalue_libdir} COMPONENT development)
install(FILES ${ZVALUE_CAPI_INCLUDE}/zvalue/zvalue.h ${ZVALUE_CAPI_INCLUDE}/zvalue/zvalue.hpp
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zvalue COMPONENT development)
install(FILES ${CMAKE_BINARY_DIR}/zvalue.pc
        DESTINATION ${zvalue_libdir}/pkgconfig COMPONENT development)
install(EXPORT zvalueTargets NAMESPACE zvalue::
        DESTINATION ${zvalue_libdir}/cmake/zvalue COMPONENT development)
install(FILES ${CMAKE_BINARY_DIR}/zvalueConfig.cmake ${CMAKE_BINARY_DIR}/zvalueConfigVersion.cmake
        DESTINATION ${zvalue_libdir}/cmake/zvalue COMPONENT development)
install(FILES ${CMAKE_BINARY_DIR}/gz/zvalue.3.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT development)
# Stripping keeps the compilers' notes in .comment, which nothing reads; they go too.
if(CMAKE_STRIP)
  foreach(kind library development)
    if(kind STREQUAL "library")
      set(file libzvalue.so.${PROJECT_VERSION})
      set(options "--remove-section=.comment")
    else()
      set(file libzvalue.a)
      set(options "--strip-debug --remove-section=.comment")
    endif()
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" ${options}
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${zvalue_libdir}/${file}\"
          COMMAND_ERROR_IS_FATAL ANY)
      endif()" COMPONENT ${kind})
  endforeach()
endif()
# The copyright and the changelog in each package; make install leaves them out.
foreach(package libzvalue1 libzvalue-dev)
  install(FILES package/copyright ${CMAKE_BINARY_DIR}/gz/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
          COMPONENT ${package}-documents EXCLUDE_FROM_ALL)
endforeach()
# The tag that lintian gives a library without checked calls, and why it does not apply.
install(FILES package/lintian-overrides/libzvalue1
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        COMPONENT libzvalue1-documents EXCLUDE_FROM_ALL)

# The three Debian packages: each group of components is one.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs package library libzvalue1-documents development
    libzvalue-dev-documents)
foreach(group "zvalue:programs;package" "libzvalue1:library;libzvalue1-documents"
      "libzvalue-dev:development;libzvalue-dev-documents")
  string(REPLACE ":" ";" components "${group}")
  list(POP_FRONT components name)
  foreach(component ${components})
    string(TOUPPER ${component} component)
    set(CPACK_COMPONENT_${component}_GROUP ${name})
  endforeach()
endforeach()
# CPack puts the summary of the whole before the description of each package, whose own first
# line is its summary here.
set(CPACK_DEBIAN_ZVALUE_DESCRIPTION
    "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n${CPACK_PACKAGE_DESCRIPTION}")
unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
set(CPACK_DEBIAN_ZVALUE_PACKAGE_NAME zvalue)
set(CPACK_DEBIAN_LIBZVALUE1_PACKAGE_NAME libzvalue1)
set(CPACK_DEBIAN_LIBZVALUE1_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBZVALUE-DEV_PACKAGE_NAME libzvalue-dev)
set(CPACK_DEBIAN_LIBZVALUE-DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBZVALUE-DEV_PACKAGE_DEPENDS "libzvalue1 (= ${PROJECT_VERSION})")
set(zvalue_library_about "libzvalue gives C and C++ programs the arithmetic of zvalue: a 48-bit
binary number type whose six bytes of storage are read as they lie in a
file, its operations and functions, each rounded once by its own rule so
that results are the same to the last bit on every machine, its number
texts both ways, and the evaluation of z with every intermediate step.")
set(CPACK_DEBIAN_LIBZVALUE1_DESCRIPTION
    "48-bit real arithmetic and the evaluation of z of zvalue (library)
${zvalue_library_about}
 This package holds the shared library.")
set(CPACK_DEBIAN_LIBZVALUE-DEV_DESCRIPTION
    "48-bit real arithmetic and the evaluation of z of zvalue (development)
${zvalue_library_about}
 This package holds the headers for C and C++, the static library, the
pkg-config and CMake files and the manual page.")
# What a package that links the library depends on, and the symbols it exports, each with the
# version that brought it (package/libzvalue1/symbols); ldconfig runs after it is installed, by
# the trigger. CPack writes maintainer scripts that call ldconfig instead, which
# tools/finish-packages takes out again.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/cpack_project.cmake)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_LIBZVALUE1_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/package/libzvalue1/symbols
    ${CMAKE_SOURCE_DIR}/package/libzvalue1/triggers)
set(CPACK_DEBIAN_LIBZVALUE1_PACKAGE_CONTROL_STRICT_PERMISSION ON)

if(ZVALUE_TESTS)
  find_package(GTest REQUIRED)
  find_package(Threads REQUIRED)
  # The C API's tests, and the header compiled as C with every warning.
  file(GLOB CAPI_TEST_SOURCES CONFIGURE_DEPENDS tests/capi/*.cpp tests/capi/*.c)
  # The example zvalue-rows, which the tests run over zvalue-table's fixtures.
  add_executable(zvalue_rows_example examples/c/zvalue-rows.c)
  set_target_properties(zvalue_rows_example PROPERTIES OUTPUT_NAME zvalue-rows C_STANDARD 99)
  target_link_libraries(zvalue_rows_example PRIVATE zvalue_shared)
  target_compile_options(zvalue_rows_example PRIVATE ${zvalue_thread_sanitizer})
  target_link_options(zvalue_rows_example PRIVATE ${zvalue_thread_sanitizer})
  add_executable(zvalue_capi_tests ${CAPI_TEST_SOURCES} tests/table/table_fixtures.cpp)
  set_source_files_properties(tests/capi/header_in_c.c PROPERTIES COMPILE_OPTIONS "-std=c99;-pedantic")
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
  include(GoogleTest)
  gtest_discover_tests(zvalue_capi_tests DISCOVERY_TIMEOUT 60)
endif()

if(ZVALUE_BENCH)
  find_package(benchmark REQUIRED)
  add_executable(zvalue_capi_bench bench/capi/capi_bench.cpp)
  target_include_directories(zvalue_capi_bench PRIVATE ${ZVALUE_CAPI_INCLUDE})
  target_link_libraries(zvalue_capi_bench PRIVATE zvalue_shared zvalue_lib benchmark::benchmark)
  zvalue_optimise(zvalue_capi_bench)
endif()
