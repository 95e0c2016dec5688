# This machine's own target, compiled with clang and only the portable integer code, as for a
# target without a 128-bit integer type: the constant tables must stay within clang's limit on
# the length of one constant evaluation.
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(ZVALUE_PORTABLE ON CACHE BOOL "Use only the portable 128-bit integer code" FORCE)
