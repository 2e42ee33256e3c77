# The report grid's painting against plain text drawing, and the cost of
# scrolling into the middle of long lists against a short one.
if(TARGET tabulo_grid)
  hm_bench(tabulo_grid_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/tabulo_grid_bench.cpp LIBS tabulo_grid hm_bench_qtmain)
endif()
