# XML reading and writing of the common library against bare expat and a
# plain ofstream.
hm_bench(corelet_xml_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/corelet_xml_bench.cpp LIBS corelet hm_bench_support)
