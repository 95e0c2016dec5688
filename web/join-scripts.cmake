# Writes OUTPUT (cmake -P): the scripts of INPUTS (comma-separated) one after another, then the
# line AFTER when it is given. The table both modules share (zvalue-table.js) goes into the
# site's zvalue-api.js this way, and into the npm package as a module.
string(REPLACE "," ";" INPUTS "${INPUTS}")
set(joined "")
foreach(input ${INPUTS})
  file(READ ${input} text)
  string(APPEND joined "${text}")
endforeach()
if(AFTER)
  string(APPEND joined "${AFTER}\n")
endif()
file(WRITE ${OUTPUT} "${joined}")
