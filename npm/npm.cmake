# The npm package's module, zvalue.wasm in npm-package/ with the package's other files, for
# npm pack (make npm-package): zvalue-table and the C API's evaluation, without the dialogue.
add_executable(zvalue_npm npm/zvalue_npm.cpp capi/capi.cpp)
target_include_directories(zvalue_npm PRIVATE ${ZVALUE_CAPI_INCLUDE})
target_link_libraries(zvalue_npm PRIVATE zvalue_table zvalue_number_text
                      zvalue_calculation zvalue_real zvalue_charset zvalue_io)
target_link_options(zvalue_npm PRIVATE -Wl,--strip-all)
zvalue_optimise(zvalue_npm)

set(npm_package ${CMAKE_BINARY_DIR}/npm-package)
add_custom_command(
  OUTPUT ${npm_package}/zvalue.wasm
  COMMAND ${CMAKE_COMMAND} -E make_directory ${npm_package}
  COMMAND ${WASM_OPT} -O3 $<TARGET_FILE:zvalue_npm> -o ${npm_package}/zvalue.wasm
  DEPENDS zvalue_npm VERBATIM)
# The table the page has too, as a module.
add_custom_command(
  OUTPUT ${npm_package}/zvalue-table.mjs
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${npm_package}/zvalue-table.mjs
          -DINPUTS=${CMAKE_SOURCE_DIR}/web/zvalue-table.js "-DAFTER=export { zvalueTableOf }"
          -P ${CMAKE_SOURCE_DIR}/web/join-scripts.cmake
  DEPENDS web/zvalue-table.js web/join-scripts.cmake VERBATIM)
# The manifest with the version of the project written in.
configure_file(npm/package.json ${npm_package}/package.json @ONLY)
set(npm_files ${npm_package}/zvalue.wasm ${npm_package}/zvalue-table.mjs ${npm_package}/package.json)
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
