# 64-bit ARM (aarch64), run through qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ZVALUE_TRIPLE aarch64-linux-gnu)
set(ZVALUE_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
