# Writes the site's service worker (cmake -P): the template TEMPLATE with the script CHOICE, which
# tells the module this engine runs, the program's VERSION, the list of the site's FILES
# (comma-separated, relative to SITE) and a digest of their contents, so that a new version or
# changed files replace the cached site.
string(REPLACE "," ";" FILES "${FILES}")
set(digests "")
set(quoted "")
foreach(file ${FILES})
  file(SHA256 ${SITE}/${file} digest)
  string(APPEND digests "${file}:${digest}\n")
  if(quoted)
    string(APPEND quoted ", ")
  endif()
  string(APPEND quoted "'${file}'")
endforeach()
string(SHA256 all "${digests}")
string(SUBSTRING ${all} 0 12 ZVALUE_SITE_DIGEST)
set(ZVALUE_VERSION ${VERSION})
set(ZVALUE_SITE_FILES ${quoted})
file(READ ${CHOICE} ZVALUE_MODULE_CHOICE)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
