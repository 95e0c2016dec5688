# How a folder under src/ becomes a library and an entry point a program: the optimisation, the
# view of the headers each may include, the sources of the platform, and the uses each declares,
# from which the layering check (cmake/layers.cmake) and zvalue_lib are made.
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
  # The header that stands for the folder in the layering check: the one named like the folder,
  # else the first by name of this platform's.
  file(GLOB headers RELATIVE ${CMAKE_SOURCE_DIR}/${folder} ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  zvalue_keep_platform_sources(headers)
  list(SORT headers)
  list(GET headers 0 header)
  if(${name}.h IN_LIST headers)
    set(header ${name}.h)
  endif()
  set_property(TARGET ${target} PROPERTY ZVALUE_HEADER ${name}/${header})
endfunction()

# TARGET uses the libraries after it; the layering check proves that it may include their
# headers.
function(zvalue_declare_uses target)
  set_property(GLOBAL APPEND PROPERTY ZVALUE_USERS ${target})
  set_property(TARGET ${target} PROPERTY ZVALUE_USES ${ARGN})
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

# Keeps in the list named LIST the sources (or headers) of this platform, and drops those of the
# others.
function(zvalue_keep_platform_sources list)
  set(kept)
  foreach(source IN LISTS ${list})
    get_filename_component(stem ${source} NAME_WE)
    string(REGEX MATCH "(_(posix|windows|web))+$" platforms "${stem}")
    if(NOT platforms OR platforms MATCHES "_${zvalue_platform}(_|$)")
      list(APPEND kept ${source})
    endif()
  endforeach()
  set(${list} ${kept} PARENT_SCOPE)
endfunction()

# Each folder under src/ but the entry points is one library, which links the libraries it uses:
# those after USES, whose headers its own headers include too, and those after PRIVATE_USES.
# It leaves out its ENTRY source and the sources of other platforms. A folder of headers alone
# is an INTERFACE library.
#   zvalue_library(NAME FOLDER [INTERFACE] [ENTRY SOURCE] [USES LIBRARY...]
#                  [PRIVATE_USES LIBRARY...])
function(zvalue_library name folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "INTERFACE" "ENTRY" "USES;PRIVATE_USES")
  set_property(GLOBAL APPEND PROPERTY ZVALUE_LIBRARIES ${name})
  if(arg_INTERFACE)
    add_library(${name} INTERFACE)
    zvalue_expose(${name} INTERFACE ${folder})
    target_link_libraries(${name} INTERFACE ${arg_USES})
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(arg_ENTRY)
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${folder}/${arg_ENTRY})
  endif()
  zvalue_keep_platform_sources(sources)
  add_library(${name} STATIC ${sources})
  zvalue_expose(${name} PUBLIC ${folder})
  set_property(TARGET ${name} PROPERTY ZVALUE_FOLDER ${folder})
  target_link_libraries(${name} PUBLIC ${arg_USES} PRIVATE ${arg_PRIVATE_USES})
  zvalue_declare_uses(${name} ${arg_USES} ${arg_PRIVATE_USES})
  zvalue_optimise(${name})
endfunction()

# A program: its entry source and the libraries that source uses itself.
#   zvalue_program(NAME SOURCE [USES LIBRARY...])
function(zvalue_program name source)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "USES")
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${arg_USES})
  zvalue_declare_uses(${name} ${arg_USES})
endfunction()
