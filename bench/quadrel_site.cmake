# Reading consumption relationships against a site with many energy sources.
hm_bench(quadrel_site_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/quadrel_site_bench.cpp LIBS quadrel_core)
quadrel_objects_made_once(quadrel_site_bench)
