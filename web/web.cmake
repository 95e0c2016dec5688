# The web page: the module of the table, the number text and the dialogue compiled to wasm, made
# able to wait for keys (binaryen's asyncify over the two imports that wait), and the static site
# around it in site/. ZVALUE_NPM_FOLDER holds the installed JavaScript packages (web/package.json).
find_program(WASM_OPT wasm-opt REQUIRED)
set(ZVALUE_NPM_FOLDER "" CACHE PATH "Where npm ci installed web/package.json")

# Two modules, the same but for the batch's objects (CMakeLists.txt): zvalue.wasm with SIMD128's
# lanes, and zvalue-plain.wasm, one pair after another, for engines without SIMD128.
set(modules zvalue_web zvalue_web_plain)
foreach(module ${modules})
  zvalue_program(${module} web/zvalue_web.cpp
                 USES zvalue_table zvalue_dialogue zvalue_console zvalue_charset)
  # Linked with the functions' names, which the list below needs; -O0 here only keeps clang
  # from running wasm-opt at the link, which would drop them. The names go when wasm-opt writes
  # the module.
  target_link_options(${module} PRIVATE -Wl,--strip-debug -O0)
  zvalue_optimise(${module})
endforeach()
target_link_libraries(zvalue_web PRIVATE zvalue_batch_simd128)
target_link_libraries(zvalue_web_plain PRIVATE zvalue_batch_plain)

# The self-check in the browser, for the tests; not part of the site.
add_executable(zvalue_selfcheck_module tools/checking/selfcheck_module.cpp)
zvalue_expose(zvalue_selfcheck_module PRIVATE tools/checking)
target_link_libraries(zvalue_selfcheck_module PRIVATE zvalue_real zvalue_calculation
                      zvalue_batch_simd128 zvalue_number_text zvalue_dialogue zvalue_console)
# -O0 keeps clang from running wasm-opt at the link, which does not know of SIMD128 here.
target_link_options(zvalue_selfcheck_module PRIVATE -Wl,--strip-all -O0)
# The batch against the evaluation of one pair, bit for bit, in each form of the modules, for
# the tests; not part of the site. -O0 keeps clang from running wasm-opt at the link, which does
# not know of SIMD128 here.
foreach(variant simd128 plain)
  add_executable(zvalue_batch_check_${variant} tools/checking/batch_module.cpp)
  zvalue_expose(zvalue_batch_check_${variant} PRIVATE tools/checking)
  target_include_directories(zvalue_batch_check_${variant} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(zvalue_batch_check_${variant} PRIVATE zvalue_real zvalue_calculation
                        zvalue_batch_${variant} zvalue_number_text zvalue_dialogue
                        zvalue_console)
  target_link_options(zvalue_batch_check_${variant} PRIVATE -Wl,--strip-debug -O0)
endforeach()

# The functions on the way from zv_dialogue to the imports that wait, the only ones asyncify
# makes able to unwind and rewind (each costs code): the dialogue, the lambdas through which its
# number reader reads lines, the reader, the console and the page's transport. Writing reaches
# zv_read_keys too, but only to look for a break without waiting (a timeout of 0), which never
# unwinds; so do the table's functions, which never wait. A function that came to wait and is
# missing here breaks the dialogue in the browser, as the dialogue tests show; a name here that
# the module lacks fails the build (web/check-waiting-names.cmake).
set(waiting zvDialogue *runDialogue* zvalue::NumberReader::* zvalue::console::EditingConsole::*
            zvalue::console::TerminalConsole::* zvalue::console::*PageTransport::read*
            zvalue::console::*PageTransport::finish*)
string(REPLACE ";" "," waiting "${waiting}")
set(site ${CMAKE_BINARY_DIR}/site)
set(wasm_files)
foreach(module ${modules})
  string(REPLACE zvalue_web zvalue name ${module})
  string(REPLACE _ - name ${name})
  set(wasm ${site}/${name}.wasm)
  add_custom_command(
    OUTPUT ${wasm}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${site}
    COMMAND ${CMAKE_COMMAND} -DWASM_OPT=${WASM_OPT} -DMODULE=$<TARGET_FILE:${module}>
            -DNAMES=${waiting} -P ${CMAKE_SOURCE_DIR}/web/check-waiting-names.cmake
    COMMAND ${WASM_OPT} -O3 --asyncify
            --pass-arg=asyncify-imports@env.zv_read_keys,env.zv_finish
            --pass-arg=asyncify-onlylist@${waiting} --strip-producers --strip-target-features
            $<TARGET_FILE:${module}> -o ${wasm}
    DEPENDS ${module} web/check-waiting-names.cmake VERBATIM)
  # The module as a classic script too, for pages opened from disk, where nothing can be
  # fetched.
  add_custom_command(
    OUTPUT ${site}/${name}-wasm.js
    COMMAND sh ${CMAKE_SOURCE_DIR}/web/embed-wasm ${wasm} ${site}/${name}-wasm.js
    DEPENDS ${wasm} web/embed-wasm VERBATIM)
  list(APPEND wasm_files ${name}.wasm)
  list(APPEND modules_built ${wasm} ${site}/${name}-wasm.js)
endforeach()

set(pages index.html table.html style.css site.js zvalue-api.js zvalue.mjs dialogue.js table.js
          table-worker.js plot.js manifest.webmanifest icon.svg icon-192.png icon-512.png)
# zvalue-api.js with the table and the choice of module it shares with the npm package before
# it.
set(api_inputs web/zvalue-simd.js web/zvalue-table.js web/zvalue-api.js)
list(TRANSFORM api_inputs PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE api_paths)
string(REPLACE ";" "," api_paths "${api_paths}")
add_custom_command(
  OUTPUT ${site}/zvalue-api.js
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${site}/zvalue-api.js -DINPUTS=${api_paths}
          -P ${CMAKE_SOURCE_DIR}/web/join-scripts.cmake
  DEPENDS ${api_inputs} web/join-scripts.cmake VERBATIM)
set(copied ${site}/zvalue-api.js)
foreach(page ${pages})
  if(page STREQUAL zvalue-api.js)
    continue()
  endif()
  add_custom_command(OUTPUT ${site}/${page}
                     COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/${page} ${site}/${page}
                     DEPENDS web/${page} VERBATIM)
  list(APPEND copied ${site}/${page})
endforeach()
# What the service worker keeps for offline use: everything but the base64 copies of the
# modules, which only pages opened from disk load; of the two modules it keeps the one its
# engine runs.
set(cached ${pages} ${wasm_files})
if(ZVALUE_NPM_FOLDER)
  set(xterm ${ZVALUE_NPM_FOLDER}/node_modules/@xterm/xterm)
  foreach(file lib/xterm.js css/xterm.css LICENSE)
    get_filename_component(name ${file} NAME)
    add_custom_command(OUTPUT ${site}/xterm/${name}
                       COMMAND ${CMAKE_COMMAND} -E copy ${xterm}/${file} ${site}/xterm/${name}
                       DEPENDS ${xterm}/${file} VERBATIM)
    list(APPEND copied ${site}/xterm/${name})
  endforeach()
  list(APPEND cached xterm/xterm.js xterm/xterm.css)
endif()
string(REPLACE ";" "," cached "${cached}")
add_custom_command(
  OUTPUT ${site}/service-worker.js
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${CMAKE_SOURCE_DIR}/web/service-worker.js
          -DCHOICE=${CMAKE_SOURCE_DIR}/web/zvalue-simd.js -DOUTPUT=${site}/service-worker.js
          -DSITE=${site} -DVERSION=${PROJECT_VERSION} "-DFILES=${cached}"
          -P ${CMAKE_SOURCE_DIR}/web/site-worker.cmake
  DEPENDS web/service-worker.js web/zvalue-simd.js web/site-worker.cmake ${modules_built} ${copied} VERBATIM)
add_custom_target(site ALL DEPENDS ${modules_built} ${copied} ${site}/service-worker.js)
