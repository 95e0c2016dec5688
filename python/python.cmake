# The Python package zvalue: its compiled part zvalue._zvalue (pybind11 over the C API, linked
# with the C API's static library, so it needs no libzvalue1), __init__.py and the type stubs, in
# ZVALUE_PYTHON_PACKAGE_DIR/zvalue, where PYTHONPATH finds them. Installed (component python)
# where the system's python3 looks for the prefix: lib/python3/dist-packages under /usr, as
# Debian's own packages lie, lib/python3.X/site-packages under ~/.local, the user's own folder,
# and lib/python3.X/dist-packages elsewhere, as under /usr/local.
set(PYBIND11_FINDPYTHON ON)
find_package(pybind11 2.6 CONFIG REQUIRED)
set(ZVALUE_PYTHON_PACKAGE_DIR ${CMAKE_BINARY_DIR}/python
    CACHE PATH "The folder that gets the package zvalue, for PYTHONPATH")
set(zvalue_package ${ZVALUE_PYTHON_PACKAGE_DIR}/zvalue)

pybind11_add_module(zvalue_python MODULE python/zvalue_module.cpp)
target_link_libraries(zvalue_python PRIVATE zvalue_static)
set_target_properties(zvalue_python PROPERTIES OUTPUT_NAME _zvalue
                      LIBRARY_OUTPUT_DIRECTORY ${zvalue_package})
zvalue_optimise(zvalue_python)

set(zvalue_python_files __init__.py __init__.pyi py.typed)
set(copied)
foreach(file ${zvalue_python_files})
  add_custom_command(OUTPUT ${zvalue_package}/${file}
                     COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/python/zvalue/${file}
                             ${zvalue_package}/${file}
                     DEPENDS python/zvalue/${file} VERBATIM)
  list(APPEND copied ${zvalue_package}/${file})
endforeach()
add_custom_target(zvalue_python_files ALL DEPENDS ${copied})
add_dependencies(zvalue_python zvalue_python_files zvalue_compressed)

# The folder is chosen at install time, when the prefix is known.
set(zvalue_python_version ${Python_VERSION_MAJOR}.${Python_VERSION_MINOR})
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(folder lib/python3/dist-packages)
  elseif(CMAKE_INSTALL_PREFIX STREQUAL \"\$ENV{HOME}/.local\")
    set(folder lib/python${zvalue_python_version}/site-packages)
  else()
    set(folder lib/python${zvalue_python_version}/dist-packages)
  endif()
  set(package \"\${CMAKE_INSTALL_PREFIX}/\${folder}/zvalue\")
  file(INSTALL \"$<TARGET_FILE:zvalue_python>\" DESTINATION \"\${package}\"
       PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  foreach(file ${zvalue_python_files})
    file(INSTALL \"${CMAKE_SOURCE_DIR}/python/zvalue/\${file}\" DESTINATION \"\${package}\")
  endforeach()
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment
                    \"\$ENV{DESTDIR}\${package}/$<TARGET_FILE_NAME:zvalue_python>\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()" COMPONENT python)
install(FILES package/copyright ${CMAKE_BINARY_DIR}/gz/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/python3-zvalue
        COMPONENT python3-zvalue-documents EXCLUDE_FROM_ALL)
install(FILES package/lintian-overrides/python3-zvalue
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        COMPONENT python3-zvalue-documents EXCLUDE_FROM_ALL)

# The Debian package python3-zvalue, which make package builds in the Python build alone.
list(APPEND CPACK_COMPONENTS_ALL python python3-zvalue-documents)
set(CPACK_COMPONENT_PYTHON_GROUP python3-zvalue)
set(CPACK_COMPONENT_PYTHON3-ZVALUE-DOCUMENTS_GROUP python3-zvalue)
set(CPACK_DEBIAN_PYTHON3-ZVALUE_PACKAGE_NAME python3-zvalue)
set(CPACK_DEBIAN_PYTHON3-ZVALUE_PACKAGE_SECTION python)
math(EXPR zvalue_python_next "${Python_VERSION_MINOR} + 1")
set(CPACK_DEBIAN_PYTHON3-ZVALUE_PACKAGE_DEPENDS
    "python3 (>= ${zvalue_python_version}~), python3 (<< ${Python_VERSION_MAJOR}.${zvalue_python_next}), python3-numpy")
set(CPACK_DEBIAN_PYTHON3-ZVALUE_DESCRIPTION
    "48-bit real arithmetic and the evaluation of z of zvalue (Python 3)
The Python module zvalue gives the arithmetic of zvalue to Python and
numpy: a 48-bit binary number type, Real, whose operations and functions
are each rounded once by its own rule, so that results are the same to
the last bit on every machine; the evaluation of z for one pair or for
whole numpy arrays, on several threads; and the six-byte storage form
of the type to and from float64 arrays, for data files.")

if(ZVALUE_TESTS)
  # The Python tests (python/tests, pytest with hypothesis) against the package built here.
  add_test(NAME python_tests
           COMMAND ${Python_EXECUTABLE} -m pytest -q -p no:cacheprovider ${CMAKE_SOURCE_DIR}/python/tests)
  set_tests_properties(python_tests PROPERTIES ENVIRONMENT
    "PYTHONPATH=${ZVALUE_PYTHON_PACKAGE_DIR};PYTHONDONTWRITEBYTECODE=1;ZVALUE_BUILD=${CMAKE_BINARY_DIR};ZVALUE_LIBRARY=$<TARGET_FILE:zvalue_shared>;ZVALUE_TABLE_PROGRAM=$<TARGET_FILE:zvalue-table>;ZVALUE_EVALUATION_TABLE=${CMAKE_SOURCE_DIR}/tests/table/evaluation_table.txt")
endif()
