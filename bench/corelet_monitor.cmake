# The log receiver against a bare receive loop on the same socket kind.
hm_bench(corelet_monitor_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/corelet_monitor_bench.cpp LIBS corelet hm_bench_support)
