# Opening a catalogue part file against a bare expat parse of it, and the
# name lookup of a large catalogue against a small one.
hm_bench(presetto_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/presetto_bench.cpp
         LIBS presetto_core hm_bench_support)
