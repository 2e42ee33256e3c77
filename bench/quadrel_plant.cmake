# Writing and reading many plant devices.
hm_bench(quadrel_plant_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/quadrel_plant_bench.cpp LIBS quadrel_core)
quadrel_objects_made_once(quadrel_plant_bench)
