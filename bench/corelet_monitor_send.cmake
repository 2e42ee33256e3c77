# The longest single log send while the receiver ends and starts again,
# against a bare datagram send.
hm_bench(corelet_monitor_send_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/corelet_monitor_send_bench.cpp LIBS corelet hm_bench_support)
