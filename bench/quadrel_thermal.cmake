# The compactness ratio A/V of a thermal model with many zones.
hm_bench(quadrel_thermal_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/quadrel_thermal_bench.cpp LIBS quadrel_core)
quadrel_objects_made_once(quadrel_thermal_bench)
