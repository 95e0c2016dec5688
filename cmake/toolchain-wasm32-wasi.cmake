# WebAssembly for the web page: Debian's clang with the WASI C library and libc++ (wasi-libc,
# libc++-14-dev-wasm32), a module that the page instantiates and calls (no main), only the
# portable integer code, no exceptions.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
find_program(CMAKE_C_COMPILER NAMES clang-14 clang REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES clang++-14 clang++ REQUIRED)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_SYSROOT /usr)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -mexec-model=reactor -Wl,--gc-sections")
# The compiler checks link a program, which a module without main cannot be.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(ZVALUE_PORTABLE ON CACHE BOOL "Use only the portable 128-bit integer code" FORCE)
set(ZVALUE_WEB ON CACHE BOOL "Build the web page" FORCE)
