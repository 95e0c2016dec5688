# The flags of every build: warnings as errors, binary64 steps rounded one by one, the
# sanitizer and fuzzing builds, the portable integer code, and the hardening of a Debian program.
add_compile_options(-Wall -Wextra -Werror)
# Every binary64 step of the arithmetic is one rounded operation, as its error bounds assume:
# no fused multiply-add, which compilers form by themselves where the target has one.
add_compile_options(-ffp-contract=off)
# The folders of the build are not part of what it makes: the same commit gives the same bytes
# wherever it is built.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/= -ffile-prefix-map=${CMAKE_BINARY_DIR}/=)

option(ZVALUE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
# libFuzzer targets need clang and instrumented code everywhere, with the same sanitizers.
option(ZVALUE_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(ZVALUE_SANITIZE OR ZVALUE_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer $<$<BOOL:${ZVALUE_FUZZ}>:-fsanitize=fuzzer-no-link>)
  add_link_options(-fsanitize=address,undefined)
endif()

# The portable integer paths on any machine (no 128-bit built-in type, no assembly), so that a
# 64-bit build can test what 32-bit targets run.
option(ZVALUE_PORTABLE "Use only the portable 128-bit integer code" OFF)
if(ZVALUE_PORTABLE)
  add_compile_definitions(ZVALUE_PORTABLE)
endif()

# The usual hardening of a Debian program: stack canaries, checked buffer functions and a
# read-only relocation table bound at start. The sanitizers check buffers themselves, and
# _FORTIFY_SOURCE needs optimisation; it is left as it is where the compiler or the flags define
# it already.
# The web page's module (web/, cmake/toolchain-wasm32-wasi.cmake) runs in the browser's own
# sandbox, where none of this applies.
option(ZVALUE_WEB "Build the web page (for the wasm32-wasi toolchain)" OFF)
if(NOT ZVALUE_SANITIZE AND NOT ZVALUE_FUZZ AND NOT ZVALUE_WEB)
  add_compile_options(-fstack-protector-strong)
  if(WIN32)
    # MinGW-w64 keeps the canaries' and the checked functions' runtime in libssp, which the
    # linker takes only when the flag is given to it too.
    add_link_options(-fstack-protector-strong)
  endif()
  if(CMAKE_BUILD_TYPE MATCHES "Rel")
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_FLAGS -O2)
    check_cxx_source_compiles("#ifdef _FORTIFY_SOURCE\n#error\n#endif\nint main() {}"
                              ZVALUE_FORTIFY_UNSET)
    unset(CMAKE_REQUIRED_FLAGS)
    if(ZVALUE_FORTIFY_UNSET)
      add_compile_definitions(_FORTIFY_SOURCE=2)
    endif()
  endif()
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-Wl,-z,relro,-z,now" ZVALUE_LINKER_BINDS_NOW)
  if(ZVALUE_LINKER_BINDS_NOW)
    add_link_options(-Wl,-z,relro,-z,now)
  endif()
endif()
