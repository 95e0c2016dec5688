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
