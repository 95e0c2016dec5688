# The benchmarks (make bench).
option(ZVALUE_BENCH "Build the benchmarks (needs Google Benchmark)" OFF)
if(ZVALUE_BENCH)
  find_package(benchmark REQUIRED)
  enable_language(C)
  file(GLOB BENCH_SOURCES CONFIGURE_DEPENDS bench/*.cpp)
  add_executable(zvalue_bench ${BENCH_SOURCES})
  target_link_libraries(zvalue_bench PRIVATE zvalue_lib benchmark::benchmark)
  # The batch's benchmark times each instruction set of the lanes in turn.
  if(ZVALUE_HAVE_LANES)
    target_compile_definitions(zvalue_bench PRIVATE ZVALUE_LANES)
    target_link_libraries(zvalue_bench PRIVATE hwy::hwy)
  endif()
  # The yardstick for the cost of a whole run (bench/run_cost.sh).
  add_executable(zvalue_reference_run bench/reference_run.c)
  # libzvalue's entry points through the shared library, where it is built.
  if(TARGET zvalue_shared)
    add_executable(zvalue_capi_bench bench/capi/capi_bench.cpp)
    target_include_directories(zvalue_capi_bench PRIVATE ${ZVALUE_CAPI_INCLUDE})
    target_link_libraries(zvalue_capi_bench PRIVATE zvalue_shared zvalue_lib benchmark::benchmark)
    zvalue_optimise(zvalue_capi_bench)
  endif()
endif()
