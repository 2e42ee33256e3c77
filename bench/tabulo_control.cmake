# The list control's bulk filling: the last rows against the first.
if(TARGET tabulo_control)
  hm_bench(tabulo_control_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/tabulo_control_bench.cpp LIBS tabulo_control hm_bench_qtmain)
endif()
