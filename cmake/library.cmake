# How a folder under src/ becomes a library: its optimisation, its view of the headers it may
# include, and the sources of its platform.
# The arithmetic gains a tenth from the wider inlining and scheduling of -O3.
function(zvalue_optimise target)
  if(CMAKE_BUILD_TYPE MATCHES "Rel")
    target_compile_options(${target} PRIVATE -O3)
  endif()
endfunction()

# Includes follow the layers. Headers are included by their folder's name ("real/real.h"), but
# no include path leads to src/ as a whole: each folder has a view of its own in the build tree,
# include/FOLDER, that holds nothing but a link named FOLDER to the folder, and its library makes
# that view visible to itself and to whatever links it. So a file sees the headers of its own
# folder and of the libraries its target links, and no others: one that includes a header of a
# layer it does not use fails to compile, as the layering check (check_layers) proves.
function(zvalue_expose target scope folder)
  get_filename_component(name ${folder} NAME)
  set(view ${CMAKE_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${view})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${view}/${name} SYMBOLIC)
  target_include_directories(${target} ${scope} ${view})
endfunction()

# The sources that belong to one platform; a library leaves out those of the other platforms.
# The Unix terminal and the locale's charsets (console.cpp, charset_posix.cpp), the Windows
# console and its code pages (console_windows.cpp, charset_windows.cpp), the web page's terminal,
# always UTF-8 (console_browser.cpp, and no locale: charset.cpp neither); the terminal bytes of
# console_output.cpp for the Unix terminal and the page; twelve digits near a half by
# std::to_chars in the programs, by an exact comparison in the smaller web module. Everything
# else under src/ is the same everywhere.
if(ZVALUE_WEB)
  set(zvalue_other_platforms_sources src/charset/charset.cpp src/charset/charset_posix.cpp
      src/charset/charset_windows.cpp src/console/console.cpp src/console/console_windows.cpp
      src/number_text/twelve_digits_charconv.cpp)
elseif(WIN32)
  set(zvalue_other_platforms_sources src/charset/charset_posix.cpp src/console/console.cpp
      src/console/console_output.cpp src/console/console_browser.cpp
      src/number_text/twelve_digits_exact.cpp)
else()
  set(zvalue_other_platforms_sources src/charset/charset_windows.cpp
      src/console/console_windows.cpp src/console/console_browser.cpp
      src/number_text/twelve_digits_exact.cpp)
endif()
list(TRANSFORM zvalue_other_platforms_sources PREPEND ${CMAKE_SOURCE_DIR}/)

# Each folder under src/ but the entry points is one library, which links the libraries it uses:
# those after USES, whose headers its own headers include too, and those after PRIVATE_USES.
# It leaves out its ENTRY source and the sources of other platforms.
#   zvalue_library(NAME FOLDER [ENTRY SOURCE] [USES LIBRARY...] [PRIVATE_USES LIBRARY...])
function(zvalue_library name folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "ENTRY" "USES;PRIVATE_USES")
  file(GLOB sources CONFIGURE_DEPENDS src/${folder}/*.cpp)
  if(arg_ENTRY)
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/src/${folder}/${arg_ENTRY})
  endif()
  list(REMOVE_ITEM sources ${zvalue_other_platforms_sources})
  add_library(${name} STATIC ${sources})
  zvalue_expose(${name} PUBLIC src/${folder})
  target_link_libraries(${name} PUBLIC ${arg_USES} PRIVATE ${arg_PRIVATE_USES})
  zvalue_optimise(${name})
endfunction()
