# The updater's transfer files against zlib over the same blocks in memory,
# and its configuration reader against a bare expat parse.
if(TARGET freshet_core)
  hm_bench(freshet_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/freshet_bench.cpp
           LIBS freshet_core hm_bench_support)
endif()
