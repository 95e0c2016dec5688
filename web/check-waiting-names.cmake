# The functions that asyncify may unwind (the list in web/web.cmake) against the linked module:
# each name of the list, * standing for any text, must match a function in it, so that a rename
# in the sources fails the build instead of the dialogue in the browser.
#   cmake -DWASM_OPT=wasm-opt -DMODULE=zvalue_web -DNAMES=a,b::*,... -P check-waiting-names.cmake
execute_process(COMMAND ${WASM_OPT} --print-function-map ${MODULE}
                OUTPUT_VARIABLE map ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${WASM_OPT} --print-function-map ${MODULE} failed:\n${errors}")
endif()
# One function a line, "INDEX:NAME", NAME with the characters wasm names escape as \XX.
string(REGEX REPLACE "(^|\n)[0-9]+:" "\\1" map "${map}")
string(REPLACE "," ";" names "${NAMES}")
set(missing)
foreach(name IN LISTS names)
  string(REGEX REPLACE "([][.+?^$()|{}\\\\])" "\\\\\\1" pattern "${name}")
  string(REPLACE "*" ".*" pattern "${pattern}")
  if(NOT map MATCHES "(^|\n)${pattern}(\n|$)")
    list(APPEND missing ${name})
  endif()
endforeach()
if(missing)
  list(JOIN missing ", " missing)
  message(FATAL_ERROR "the functions asyncify may unwind (web/web.cmake) name some that the "
                      "module lacks: ${missing}")
endif()
