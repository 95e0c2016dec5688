# 32-bit x86 (i686), run through qemu-i386.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ZVALUE_TRIPLE i686-linux-gnu)
set(ZVALUE_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
