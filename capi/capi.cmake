# libzvalue: the C API (capi/) over the code of real, calculation, number_text and the table
# session (with the charsets and messages it uses), as libzvalue.so.1 and libzvalue.a, with
# zvalue.pc, a CMake package and the page zvalue(3), and what make install puts where. Its tests
# are built by capi/tests/tests.cmake, its benchmark by cmake/bench.cmake and its Debian packages
# are described by cmake/library_packages.cmake. The programs go on linking the static libraries
# of the folders; the C API compiles those sources a second time as position-independent code
# with hidden symbols, so that the programs' code stays as it is.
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
  target_compile_definitions(${library}_pic PRIVATE
                             $<TARGET_PROPERTY:${library},COMPILE_DEFINITIONS>)
  list(APPEND zvalue_capi_rooms $<TARGET_OBJECTS:${library}_pic>)
  set(zvalue_capi_objects ${zvalue_capi_objects} ${library}_pic)
endforeach()
# The entry points, which see the table session but not the messages.
file(GLOB zvalue_capi_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/capi/*.cpp)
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

set(zvalue_capi_map ${CMAKE_SOURCE_DIR}/capi/libzvalue.map)
add_library(zvalue_shared SHARED $<TARGET_OBJECTS:zvalue_capi> ${zvalue_capi_rooms})
add_library(zvalue_static STATIC $<TARGET_OBJECTS:zvalue_capi> ${zvalue_capi_rooms})
set_target_properties(zvalue_shared PROPERTIES OUTPUT_NAME zvalue EXPORT_NAME zvalue
                      VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
                      LINK_DEPENDS ${zvalue_capi_map})
set_target_properties(zvalue_static PROPERTIES OUTPUT_NAME zvalue EXPORT_NAME zvalue_static)
target_link_options(zvalue_shared PRIVATE -Wl,--version-script=${zvalue_capi_map}
                    -Wl,--no-undefined ${zvalue_thread_sanitizer})
# The static library's code needs the C++ runtime of whatever links it, and Highway's where the
# batch evaluation has its vector lanes.
target_link_libraries(zvalue_static INTERFACE stdc++ m)
set(ZVALUE_PC_PRIVATE "-lstdc++ -lm")
if(ZVALUE_HAVE_LANES)
  target_link_libraries(zvalue_shared PRIVATE hwy::hwy)
  # By its name, as pkg-config's file gives it: a program that links the shared library alone
  # needs no Highway of its own to find the package.
  target_link_libraries(zvalue_static INTERFACE hwy)
  string(APPEND ZVALUE_PC_PRIVATE " -lhwy")
endif()
foreach(library zvalue_shared zvalue_static)
  target_include_directories(${library} INTERFACE $<BUILD_INTERFACE:${ZVALUE_CAPI_INCLUDE}>
                             $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
endforeach()

# pkg-config's file finds the tree from where it lies.
file(RELATIVE_PATH ZVALUE_PC_TO_PREFIX /prefix/${zvalue_libdir}/pkgconfig /prefix)
configure_file(${CMAKE_SOURCE_DIR}/capi/zvalue.pc.in zvalue.pc @ONLY)
configure_package_config_file(${CMAKE_SOURCE_DIR}/capi/zvalueConfig.cmake.in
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
