# The building's deep copy against writing and reading the building.
hm_bench(quadrel_building_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/quadrel_building_bench.cpp
         LIBS quadrel_core hm_bench_support)
quadrel_objects_made_once(quadrel_building_bench)
