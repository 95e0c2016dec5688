# Read by cpack for each generator (CPACK_PROJECT_CONFIG_FILE). Of the shared objects packed,
# only libzvalue1's library has a soname for DEBIAN/shlibs; a run that packs the Python module
# alone (make package does so in the Python build), whose extension module has none, makes no
# shlibs instead of warning about that module.
list(FIND CPACK_COMPONENTS_ALL library zvalue_library_packed)
if(zvalue_library_packed EQUAL -1)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
endif()
