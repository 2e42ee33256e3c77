# The 3D view's frame time: a wall of two components against an empty
# scene (bench/run runs it under xvfb-run).
if(TARGET stereon_control)
  hm_bench(stereon_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/stereon_bench.cpp LIBS stereon_control hm_bench_qtmain)
endif()
