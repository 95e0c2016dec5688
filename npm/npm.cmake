# The npm package's modules in npm-package/ with the package's other files, for npm pack (make
# npm-package): zvalue-table and the C API's evaluation, without the dialogue; zvalue.wasm with
# SIMD128's lanes, and zvalue-plain.wasm, the same but for the batch's objects (CMakeLists.txt),
# for engines without SIMD128.
set(npm_package ${CMAKE_BINARY_DIR}/npm-package)
set(npm_files)
foreach(module zvalue_npm zvalue_npm_plain)
  add_executable(${module} npm/zvalue_npm.cpp capi/capi.cpp)
  target_include_directories(${module} PRIVATE ${ZVALUE_CAPI_INCLUDE})
  target_link_libraries(${module} PRIVATE zvalue_table zvalue_number_text
                        zvalue_calculation zvalue_real zvalue_charset zvalue_io)
  # wasm-opt below optimises; clang's own run of it at the link would not know of SIMD128 once
  # the linker had dropped the section that names the module's features.
  target_link_options(${module} PRIVATE -Wl,--strip-debug -O0)
  zvalue_optimise(${module})
  string(REPLACE zvalue_npm zvalue name ${module})
  string(REPLACE _ - name ${name})
  add_custom_command(
    OUTPUT ${npm_package}/${name}.wasm
    COMMAND ${CMAKE_COMMAND} -E make_directory ${npm_package}
    COMMAND ${WASM_OPT} -O3 --strip-debug --strip-producers --strip-target-features
            $<TARGET_FILE:${module}> -o ${npm_package}/${name}.wasm
    DEPENDS ${module} VERBATIM)
  list(APPEND npm_files ${npm_package}/${name}.wasm)
endforeach()
target_link_libraries(zvalue_npm PRIVATE zvalue_batch_simd128)
target_link_libraries(zvalue_npm_plain PRIVATE zvalue_batch_plain)
# The table the page has too, and its choice of module, as a module.
add_custom_command(
  OUTPUT ${npm_package}/zvalue-table.mjs
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${npm_package}/zvalue-table.mjs
          -DINPUTS=${CMAKE_SOURCE_DIR}/web/zvalue-simd.js,${CMAKE_SOURCE_DIR}/web/zvalue-table.js
          "-DAFTER=export { zvalueRunsSimd128, zvalueTableOf }"
          -P ${CMAKE_SOURCE_DIR}/web/join-scripts.cmake
  DEPENDS web/zvalue-simd.js web/zvalue-table.js web/join-scripts.cmake VERBATIM)
# The manifest with the version of the project written in.
configure_file(npm/package.json ${npm_package}/package.json @ONLY)
list(APPEND npm_files ${npm_package}/zvalue-table.mjs ${npm_package}/package.json)
foreach(file index.mjs node.mjs zvalue-core.mjs index.d.ts README.md)
  add_custom_command(OUTPUT ${npm_package}/${file}
                     COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/npm/${file} ${npm_package}/${file}
                     DEPENDS npm/${file} VERBATIM)
  list(APPEND npm_files ${npm_package}/${file})
endforeach()
add_custom_command(OUTPUT ${npm_package}/LICENSE
                   COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/LICENSE ${npm_package}/LICENSE
                   DEPENDS LICENSE VERBATIM)
add_custom_target(npm_package ALL DEPENDS ${npm_files} ${npm_package}/LICENSE)
