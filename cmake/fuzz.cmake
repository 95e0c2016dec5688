# The libFuzzer targets (make fuzz).
if(ZVALUE_FUZZ)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(FUZZ_VTERM REQUIRED IMPORTED_TARGET vterm)
  file(GLOB FUZZ_SOURCES CONFIGURE_DEPENDS fuzz/*.cpp)
  foreach(source ${FUZZ_SOURCES})
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE zvalue_lib zvalue_table zvalue_checking
                          PkgConfig::FUZZ_VTERM)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  endforeach()
  # The C API's text entries: the library's source over the same libraries, as the npm module
  # builds it.
  target_sources(fuzz_capi_text PRIVATE capi/capi.cpp)
  target_include_directories(fuzz_capi_text PRIVATE ${ZVALUE_CAPI_INCLUDE})
endif()
