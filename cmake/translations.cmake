# The translations of po/: msgfmt builds the catalog of each language of po/LINGUAS. The
# programs for a POSIX system find it through gettext, in locale/ of the build folder beside
# them (or in TEXTDOMAINDIR) and in share/locale once installed; the Windows programs and the
# web page's module, which have no gettext, carry the same catalogs built in. The Russian manual
# pages go with them. po/ is the only place a translation is written.
include(GNUInstallDirs)

file(STRINGS ${CMAKE_SOURCE_DIR}/po/LINGUAS zvalue_languages REGEX "^[^#]")
string(REGEX REPLACE "[ \t]+" ";" zvalue_languages "${zvalue_languages}")
list(FILTER zvalue_languages EXCLUDE REGEX "^$")

set(built_in OFF)
if(WIN32 OR ZVALUE_WEB)
  set(built_in ON)
  find_program(ZVALUE_MSGFMT msgfmt REQUIRED)
  find_program(ZVALUE_MSGGREP msggrep REQUIRED)
  find_program(ZVALUE_MSGCAT msgcat REQUIRED)
else()
  find_program(ZVALUE_MSGFMT msgfmt)
  if(NOT ZVALUE_MSGFMT)
    message(WARNING "msgfmt (Debian's gettext) is not there: the programs will speak English only")
  endif()
  target_compile_definitions(zvalue_messages PRIVATE
                             ZVALUE_LOCALEDIR="${CMAKE_INSTALL_FULL_LOCALEDIR}")
endif()

# The built-in catalogs are searched without gettext's hash table.
set(no_hash)
if(built_in)
  set(no_hash --no-hash)
endif()
set(catalogs)
if(ZVALUE_MSGFMT)
  foreach(language ${zvalue_languages})
    set(catalog ${CMAKE_BINARY_DIR}/locale/${language}/LC_MESSAGES/zvalue.mo)
    set(po ${CMAKE_SOURCE_DIR}/po/${language}.po)
    set(selection)
    if(ZVALUE_WEB)
      # The page shows only the messages of the lines it hands in: the help, the options and the
      # console's messages stay out of the module, which every visit of the page loads. The
      # modules' entries are those of web/ and the scripts' table in src/table.
      set(part ${CMAKE_BINARY_DIR}/locale/${language}-web)
      set(selection
          COMMAND ${ZVALUE_MSGGREP} --force-po -N web/* -N src/table/table_module_web.cpp
                  -o ${part}-entry.po ${po}
          COMMAND ${ZVALUE_MSGGREP} --force-po -N src/table/* -o ${part}-table.po ${po}
          COMMAND ${ZVALUE_MSGGREP} --force-po -v -N src/table/table_main.cpp -o ${part}-lines.po
                  ${part}-table.po
          COMMAND ${ZVALUE_MSGCAT} --force-po --use-first -o ${part}.po ${part}-entry.po ${part}-lines.po)
      set(po ${part}.po)
    endif()
    add_custom_command(OUTPUT ${catalog}
                       COMMAND ${CMAKE_COMMAND} -E make_directory
                               ${CMAKE_BINARY_DIR}/locale/${language}/LC_MESSAGES
                       ${selection}
                       COMMAND ${ZVALUE_MSGFMT} --check ${no_hash} -o ${catalog} ${po}
                       DEPENDS ${CMAKE_SOURCE_DIR}/po/${language}.po VERBATIM)
    list(APPEND catalogs ${catalog})
    if(NOT built_in)
      install(FILES ${catalog} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES
              COMPONENT programs)
    endif()
  endforeach()
endif()
add_custom_target(zvalue_catalogs ALL DEPENDS ${catalogs})

if(built_in)
  set(source ${CMAKE_BINARY_DIR}/messages/built_in_catalogs.cpp)
  add_custom_command(OUTPUT ${source}
                     COMMAND ${CMAKE_COMMAND} "-DLANGUAGES=${zvalue_languages}"
                             -DFOLDER=${CMAKE_BINARY_DIR}/locale -DOUTPUT=${source}
                             -P ${CMAKE_SOURCE_DIR}/cmake/embed_catalogs.cmake
                     DEPENDS ${catalogs} ${CMAKE_SOURCE_DIR}/cmake/embed_catalogs.cmake VERBATIM)
  target_sources(zvalue_messages PRIVATE ${source})
endif()

# The Russian manual pages, compressed as the English ones are.
if(NOT ZVALUE_WEB)
  set(pages)
  foreach(page zvalue.1 zvalue-table.1)
    set(compressed ${CMAKE_BINARY_DIR}/gz/ru/${page}.gz)
    configure_file(man/ru/man1/${page} man/ru/${page} @ONLY)
    add_custom_command(OUTPUT ${compressed}
                       COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/man/ru/${page}
                               ${CMAKE_BINARY_DIR}/gz/ru/${page}
                       COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/gz/ru/${page}
                       DEPENDS ${CMAKE_BINARY_DIR}/man/ru/${page} VERBATIM)
    list(APPEND pages ${compressed})
  endforeach()
  add_custom_target(zvalue_russian_pages ALL DEPENDS ${pages})
  install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/ru/man1 COMPONENT programs)
endif()
