# Shared part of the toolchain files for Debian's cross compilers: ZVALUE_TRIPLE names the
# compilers and the target's root under /usr, ZVALUE_QEMU the qemu-user program that runs its
# programs here (with that root for the dynamic loader and the C library).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${ZVALUE_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ZVALUE_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${ZVALUE_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZVALUE_QEMU} -L /usr/${ZVALUE_TRIPLE})
