# The Debian packages of libzvalue beside zvalue's own: libzvalue1 (the shared library) and
# libzvalue-dev (headers, static library, pkg-config and CMake files, zvalue(3)), with the
# components capi/capi.cmake installs; each group of components is one package.
# The copyright and the changelog in each package; make install leaves them out.
foreach(package libzvalue1 libzvalue-dev)
  install(FILES package/copyright ${CMAKE_BINARY_DIR}/gz/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
          COMPONENT ${package}-documents EXCLUDE_FROM_ALL)
endforeach()
# The tag that lintian gives a library without checked calls, and why it does not apply.
install(FILES package/lintian-overrides/libzvalue1
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        COMPONENT libzvalue1-documents EXCLUDE_FROM_ALL)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs package library libzvalue1-documents development
    libzvalue-dev-documents)
foreach(group "zvalue:programs;package" "libzvalue1:library;libzvalue1-documents"
      "libzvalue-dev:development;libzvalue-dev-documents")
  string(REPLACE ":" ";" components "${group}")
  list(POP_FRONT components name)
  foreach(component ${components})
    string(TOUPPER ${component} component)
    set(CPACK_COMPONENT_${component}_GROUP ${name})
  endforeach()
endforeach()
# CPack puts the summary of the whole before the description of each package, whose own first
# line is its summary here.
set(CPACK_DEBIAN_ZVALUE_DESCRIPTION
    "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n${CPACK_PACKAGE_DESCRIPTION}")
unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
set(CPACK_DEBIAN_ZVALUE_PACKAGE_NAME zvalue)
set(CPACK_DEBIAN_LIBZVALUE1_PACKAGE_NAME libzvalue1)
set(CPACK_DEBIAN_LIBZVALUE1_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBZVALUE-DEV_PACKAGE_NAME libzvalue-dev)
set(CPACK_DEBIAN_LIBZVALUE-DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBZVALUE-DEV_PACKAGE_DEPENDS "libzvalue1 (= ${PROJECT_VERSION})")
# The static library's vector lanes link Highway, as pkg-config's file says.
if(ZVALUE_HAVE_LANES)
  string(APPEND CPACK_DEBIAN_LIBZVALUE-DEV_PACKAGE_DEPENDS ", libhwy-dev")
endif()
set(zvalue_library_about "libzvalue gives C and C++ programs the arithmetic of zvalue: a 48-bit
binary number type whose six bytes of storage are read as they lie in a
file, its operations and functions, each rounded once by its own rule so
that results are the same to the last bit on every machine, its number
texts both ways, and the evaluation of z with every intermediate step.")
set(CPACK_DEBIAN_LIBZVALUE1_DESCRIPTION
    "48-bit real arithmetic and the evaluation of z of zvalue (library)
${zvalue_library_about}
 This package holds the shared library.")
set(CPACK_DEBIAN_LIBZVALUE-DEV_DESCRIPTION
    "48-bit real arithmetic and the evaluation of z of zvalue (development)
${zvalue_library_about}
 This package holds the headers for C and C++, the static library, the
pkg-config and CMake files and the manual page.")
# What a package that links the library depends on, and the symbols it exports, each with the
# version that brought it (package/libzvalue1/symbols); ldconfig runs after it is installed, by
# the trigger. CPack writes maintainer scripts that call ldconfig instead, which
# tools/finish-packages takes out again.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/cpack_project.cmake)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_LIBZVALUE1_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/package/libzvalue1/symbols
    ${CMAKE_SOURCE_DIR}/package/libzvalue1/triggers)
set(CPACK_DEBIAN_LIBZVALUE1_PACKAGE_CONTROL_STRICT_PERMISSION ON)
