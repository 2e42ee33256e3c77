# Copying a heating system with many devices and device models.
hm_bench(quadrel_systems_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/quadrel_systems_bench.cpp LIBS quadrel_core)
quadrel_objects_made_once(quadrel_systems_bench)
