# The longest single log send while the receiver is gone (against a bare
# datagram send) and while it hangs (against the stall window).
hm_bench(corelet_monitor_send_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/corelet_monitor_send_bench.cpp LIBS corelet hm_bench_support)
