# Compiles one source of the layering check (zvalue_probe in cmake/layers.cmake) with the
# include paths INCLUDES (separated by "|"): it must compile, or, when FAILS is given, fail with
# an error that matches FAILS.
#   cmake -DCOMPILER=... -DSOURCE=... -DINCLUDES=... [-DFAILS=REGEX] -P compile_probe.cmake
string(REPLACE "|" ";" includes "${INCLUDES}")
set(flags)
foreach(folder IN LISTS includes)
  list(APPEND flags "-I${folder}")
endforeach()
execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only -Wall -Wextra -Werror ${flags}
                        ${SOURCE}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
get_filename_component(name ${SOURCE} NAME_WE)
if(NOT FAILS)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${name}: does not compile, but must:\n${output}")
  endif()
  message(STATUS "${name}: compiles")
else()
  if(result EQUAL 0)
    message(FATAL_ERROR "${name}: compiles, but must not")
  endif()
  if(NOT output MATCHES "${FAILS}")
    message(FATAL_ERROR "${name}: does not compile, but not for the reason it must (${FAILS}):\n"
                        "${output}")
  endif()
  message(STATUS "${name}: does not compile, as it must not")
endif()
