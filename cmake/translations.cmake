# The translations of po/: msgfmt builds the catalog of each language of po/LINGUAS. The
# programs for a POSIX system find it through gettext, in locale/ of the build folder (for the
# tests, through TEXTDOMAINDIR) and in share/locale once installed; the Windows programs and the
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
else()
  find_program(ZVALUE_MSGFMT msgfmt)
  if(NOT ZVALUE_MSGFMT)
    message(WARNING "msgfmt (Debian's gettext) is not there: the programs will speak English only")
  endif()
  target_compile_definitions(zvalue_messages PRIVATE
                             ZVALUE_LOCALEDIR="${CMAKE_INSTALL_FULL_LOCALEDIR}")
endif()

set(catalogs)
if(ZVALUE_MSGFMT)
  foreach(language ${zvalue_languages})
    set(catalog ${CMAKE_BINARY_DIR}/locale/${language}/LC_MESSAGES/zvalue.mo)
    add_custom_command(OUTPUT ${catalog}
                       COMMAND ${CMAKE_COMMAND} -E make_directory
                               ${CMAKE_BINARY_DIR}/locale/${language}/LC_MESSAGES
                       COMMAND ${ZVALUE_MSGFMT} --check -o ${catalog}
                               ${CMAKE_SOURCE_DIR}/po/${language}.po
                       DEPENDS ${CMAKE_SOURCE_DIR}/po/${language}.po VERBATIM)
    list(APPEND catalogs ${catalog})
    if(NOT built_in)
      install(FILES ${catalog} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES)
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
    add_custom_command(OUTPUT ${compressed}
                       COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/man/ru/man1/${page}
                               ${CMAKE_BINARY_DIR}/gz/ru/${page}
                       COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/gz/ru/${page}
                       DEPENDS ${CMAKE_SOURCE_DIR}/man/ru/man1/${page} VERBATIM)
    list(APPEND pages ${compressed})
  endforeach()
  add_custom_target(zvalue_russian_pages ALL DEPENDS ${pages})
  install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/ru/man1)
endif()
