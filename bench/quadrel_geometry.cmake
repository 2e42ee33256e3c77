# Point-in-outline and first-segment distance on a large polyline.
hm_bench(quadrel_geometry_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/quadrel_geometry_bench.cpp LIBS quadrel_core)
quadrel_objects_made_once(quadrel_geometry_bench)
