# The layering check (make check-layers, and in make test): small sources compiled as a file of
# a target is, with that target's include paths, which must compile, or fail with an error that
# matches FAILS. Nothing but the compiler is needed.
#   zvalue_probe(NAME TARGET CODE [FAILS REGEX])
set(probe_commands)
function(zvalue_probe name target code)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "FAILS" "")
  set(source ${CMAKE_BINARY_DIR}/probes/${name}.cpp)
  file(WRITE ${source} "// The layering check: ${name}.\n${code}\n")
  set(command ${CMAKE_COMMAND} -DCOMPILER=${CMAKE_CXX_COMPILER} -DSOURCE=${source}
      "-DINCLUDES=$<JOIN:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,|>"
      "-DFAILS=${arg_FAILS}" -P ${CMAKE_SOURCE_DIR}/cmake/compile_probe.cmake)
  set(probe_commands ${probe_commands} COMMAND ${command} PARENT_SCOPE)
  if(ZVALUE_TESTS)
    add_test(NAME layers.${name} COMMAND ${command})
  endif()
endfunction()

# A target and a header of each library it uses, as its library or program declares the uses
# (zvalue_library, zvalue_program, zvalue_declare_uses in cmake/library.cmake).
get_property(users GLOBAL PROPERTY ZVALUE_USERS)
foreach(target IN LISTS users)
  get_property(uses TARGET ${target} PROPERTY ZVALUE_USES)
  foreach(used IN LISTS uses)
    get_target_property(header ${used} ZVALUE_HEADER)
    string(REGEX REPLACE "[/.]" "_" name "${target}_uses_${header}")
    zvalue_probe(${name} ${target} "#include \"${header}\"")
  endforeach()
endforeach()

# And one it must not: the arithmetic knows no formula and no screen, the console no numbers,
# the formula no text, the number text no formula and none of the program's texts, the encodings
# no console; zvalue-table needs no terminal; the two programs know nothing of each other, and
# neither knows the checking code; the arithmetic, the number text and the C API have no
# messages (the C API's come from the table session), and the messages know no console; nothing
# under src/ knows the C library built over it.
foreach(forbidden
    "zvalue_real calculation/evaluate_z.h"
    "zvalue_real console/console.h"
    "zvalue_calculation number_text/number_text.h"
    "zvalue_number_text calculation/evaluate_z.h"
    "zvalue_number_text texts/texts.h"
    "zvalue_console real/real.h"
    "zvalue_console calculation/evaluate_z.h"
    "zvalue_console number_text/number_text.h"
    "zvalue_charset console/key_decoder.h"
    "zvalue-table console/console.h"
    "zvalue-table dialogue/text_writer.h"
    "zvalue table/pair_line.h"
    "zvalue checking/real_checking.h"
    "zvalue-table checking/selfcheck_stream.h"
    "zvalue_capi console/console.h"
    "zvalue_real messages/messages.h"
    "zvalue_number_text messages/messages.h"
    "zvalue_capi messages/messages.h"
    "zvalue_messages console/console.h"
    "zvalue_table zvalue/zvalue.h"
    "zvalue-table zvalue/zvalue.h")
  separate_arguments(probe UNIX_COMMAND "${forbidden}")
  list(GET probe 0 target)
  # The C API is not built for every platform.
  if(NOT TARGET ${target})
    continue()
  endif()
  list(GET probe 1 header)
  string(REGEX REPLACE "[/.]" "_" name "${target}_includes_${header}")
  string(REPLACE "." "[.]" pattern "${header}")
  zvalue_probe(${name} ${target} "#include \"${header}\""
               FAILS "${pattern}'?: No such file|'${pattern}' file not found")
endforeach()
# A text with a character that code page 866 lacks does not compile.
set(text_probe "#include \"charset/cp866.h\"\nusing zvalue::operator\"\"_cp866;\n")
zvalue_probe(cp866_text zvalue_texts
             "${text_probe}static_assert(u8\"Не существует\"_cp866.size() == 13);")
zvalue_probe(cp866_text_with_a_character_it_lacks zvalue_texts
             "${text_probe}constexpr auto kText = u8\"10 €\"_cp866;"
             FAILS "characterThatCodePage866Lacks")
# The integer forms of the arithmetic are its own: a file that includes real/real.h does not see
# them outside zvalue::detail.
zvalue_probe(integer_forms_in_detail zvalue_calculation
             "#include \"real/real.h\"\nauto kept = &zvalue::roundPack;"
             FAILS "roundPack[^ ]* is not a member|no member named 'roundPack'")
# And each target declares the uses that its files' includes make, no more and no fewer
# (cmake/check_uses.cmake): the manifest names each target's files, its own folder and its
# uses, and what a use's headers are included by ("real/" for a folder, else the one header).
set(manifest ${CMAKE_BINARY_DIR}/layers/uses.cmake)
string(CONCAT manifest_text
       "# What cmake/check_uses.cmake compares, written by cmake/layers.cmake.\n"
    "set(SOURCE_DIR \"${CMAKE_SOURCE_DIR}\")\n")
set(layers)
get_property(libraries GLOBAL PROPERTY ZVALUE_LIBRARIES)
foreach(target IN LISTS users)
  get_property(uses TARGET ${target} PROPERTY ZVALUE_USES)
  list(APPEND layers ${uses})
endforeach()
list(APPEND layers ${libraries})
list(REMOVE_DUPLICATES layers)
string(APPEND manifest_text "set(layers \"${layers}\")\n")
foreach(layer IN LISTS layers)
  get_target_property(header ${layer} ZVALUE_HEADER)
  get_filename_component(folder "${header}" DIRECTORY)
  if(folder)
    set(header ${folder}/)
  endif()
  string(APPEND manifest_text "set(form_${layer} \"${header}\")\n")
endforeach()
foreach(target IN LISTS users)
  get_property(uses TARGET ${target} PROPERTY ZVALUE_USES)
  get_target_property(sources ${target} SOURCES)
  get_target_property(folder ${target} ZVALUE_FOLDER)
  set(files)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_SOURCE_DIR})
    # Generated sources include nothing of the layers.
    if(NOT source MATCHES "\\$<" AND NOT source MATCHES "^${CMAKE_BINARY_DIR}/")
      list(APPEND files ${source})
    endif()
  endforeach()
  set(own "")
  if(folder)
    file(GLOB headers ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    zvalue_keep_platform_sources(headers)
    list(APPEND files ${headers})
    get_filename_component(own ${folder} NAME)
    set(own ${own}/)
  endif()
  string(APPEND manifest_text "list(APPEND targets ${target})\n"
         "set(own_${target} \"${own}\")\nset(uses_${target} \"${uses}\")\n"
         "set(files_${target} \"${files}\")\n")
endforeach()
file(CONFIGURE OUTPUT ${manifest} CONTENT "${manifest_text}" @ONLY)
set(uses_command ${CMAKE_COMMAND} -DMANIFEST=${manifest}
    -P ${CMAKE_SOURCE_DIR}/cmake/check_uses.cmake)
if(ZVALUE_TESTS)
  add_test(NAME layers.declared_uses COMMAND ${uses_command})
endif()
add_custom_target(check_layers ${probe_commands} COMMAND ${uses_command} VERBATIM)
