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

# A source that belongs to some platforms only ends in their names: _posix (the Unix terminal and
# the locale's charsets), _windows (the Windows console and its code pages), _web (the web
# page's terminal, always UTF-8, and the smaller module), or several of them
# (twelve_digits_posix_windows.cpp). Every other source is the same everywhere.
if(ZVALUE_WEB)
  set(zvalue_platform web)
elseif(WIN32)
  set(zvalue_platform windows)
else()
  set(zvalue_platform posix)
endif()
# The console's back ends, until they carry the names of their platforms.
set(zvalue_platform_of_console.cpp _posix)
set(zvalue_platform_of_console_browser.cpp _web)

# Keeps in the list named LIST the sources of this platform, and drops those of the others.
function(zvalue_keep_platform_sources list)
  set(kept)
  foreach(source IN LISTS ${list})
    get_filename_component(stem ${source} NAME_WE)
    get_filename_component(name ${source} NAME)
    string(REGEX MATCH "(_(posix|windows|web))+$" platforms "${stem}")
    if(DEFINED zvalue_platform_of_${name})
      set(platforms ${zvalue_platform_of_${name}})
    endif()
    if(NOT platforms OR platforms MATCHES "_${zvalue_platform}(_|$)")
      list(APPEND kept ${source})
    endif()
  endforeach()
  set(${list} ${kept} PARENT_SCOPE)
endfunction()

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
  zvalue_keep_platform_sources(sources)
  add_library(${name} STATIC ${sources})
  zvalue_expose(${name} PUBLIC src/${folder})
  target_link_libraries(${name} PUBLIC ${arg_USES} PRIVATE ${arg_PRIVATE_USES})
  zvalue_optimise(${name})
endfunction()
