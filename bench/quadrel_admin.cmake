# Counters by chronological position on a channel with many counters.
hm_bench(quadrel_admin_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/quadrel_admin_bench.cpp LIBS quadrel_core)
quadrel_objects_made_once(quadrel_admin_bench)
