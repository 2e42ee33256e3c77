# The next free configuration type among many configurations.
hm_bench(quadrel_configuration_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/quadrel_configuration_bench.cpp
         LIBS quadrel_core)
quadrel_objects_made_once(quadrel_configuration_bench)
