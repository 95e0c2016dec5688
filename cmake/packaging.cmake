# The manual pages, make install, and the Debian package (make package).
# The manual pages, with the version of the project written in, and the package's changelog,
# compressed as Debian has them, in gz/; -n leaves out the name and time, so that the same
# sources give the same bytes.
set(compressed)
foreach(source man/zvalue.1 man/zvalue-table.1 man/zvalue.3 package/changelog)
  get_filename_component(name ${source} NAME)
  if(source MATCHES "^man/")
    configure_file(${source} man/${name} @ONLY)
    set(written ${CMAKE_BINARY_DIR}/man/${name})
  else()
    set(written ${CMAKE_SOURCE_DIR}/${source})
  endif()
  add_custom_command(OUTPUT gz/${name}.gz
                     COMMAND ${CMAKE_COMMAND} -E copy ${written} gz/${name}
                     COMMAND gzip -9nf gz/${name}
                     DEPENDS ${written} VERBATIM)
  list(APPEND compressed gz/${name}.gz)
endforeach()
add_custom_target(zvalue_compressed ALL DEPENDS ${compressed})

include(GNUInstallDirs)
install(TARGETS zvalue zvalue-table RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
# Stripping keeps the compilers' notes in .comment, which nothing reads; they go too.
if(CMAKE_STRIP)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(program zvalue zvalue-table)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                        COMMAND_ERROR_IS_FATAL ANY)
      endforeach()
    endif()" COMPONENT programs)
endif()
install(FILES ${CMAKE_BINARY_DIR}/gz/zvalue.1.gz ${CMAKE_BINARY_DIR}/gz/zvalue-table.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)
# The copyright and the changelog of the package, where Debian wants them; make install leaves
# them out.
install(FILES package/copyright ${CMAKE_BINARY_DIR}/gz/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/zvalue COMPONENT package EXCLUDE_FROM_ALL)
# The tag that lintian gives programs without checked calls, and why it does not apply
# (package/lintian-overrides/, one file a package).
install(FILES package/lintian-overrides/zvalue
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides COMPONENT package
        EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zvalue)
set(CPACK_PACKAGE_VENDOR "${ZVALUE_COPYRIGHT_HOLDER}")
set(ZVALUE_MAINTAINER "zvalue developers <zvalue@example.org>"
    CACHE STRING "The package's Maintainer: a name and a mail address")
set(CPACK_PACKAGE_CONTACT "${ZVALUE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console calculator of z for an angle betta and a number c")
# Lines of at most 80 characters; the one that starts with a blank shows as it is.
set(CPACK_PACKAGE_DESCRIPTION
    "zvalue asks for an angle betta in degrees and a number c, chooses an
argument x by comparing them, and shows with two decimals
 z = ln(x^2) + (cos(x deg) - betta^2) / cbrt(betta^2 + x)
All arithmetic is done in a 48-bit binary number type with its own
rounding, so the results are the same to the last digit on every machine.
zvalue-table gives the same results for many pairs at once, as a filter,
optionally with every intermediate step of the evaluation.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(capi/capi.cmake)
if(TARGET zvalue_shared)
  include(cmake/library_packages.cmake)
endif()
# The Python package, over the C API (make python, make test).
option(ZVALUE_PYTHON "Build the Python package zvalue (needs pybind11 and Python's headers)" OFF)
if(ZVALUE_PYTHON)
  include(python/python.cmake)
endif()
include(CPack)

# For Windows: the two programs, stripped, with the README for Windows users and the licence, in
# zvalue-VERSION-windows-x86_64.zip (make windows-package, tools/windows-package).
if(WIN32)
  add_custom_target(windows_package
    COMMAND ${CMAKE_SOURCE_DIR}/tools/windows-package ${CMAKE_BINARY_DIR}
            zvalue-${PROJECT_VERSION}-windows-x86_64 ${CMAKE_STRIP}
    DEPENDS zvalue zvalue-table VERBATIM)
endif()
