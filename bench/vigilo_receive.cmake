# The log monitor's receive path against a bare receive loop.
if(TARGET vigilo_ui)
  hm_bench(vigilo_receive_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/vigilo_receive_bench.cpp LIBS vigilo_ui hm_bench_support hm_bench_qtmain)
endif()
