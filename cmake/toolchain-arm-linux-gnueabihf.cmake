# 32-bit ARM with hardware floating point (armhf), run through qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(ZVALUE_TRIPLE arm-linux-gnueabihf)
set(ZVALUE_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
