# Opening, saving and the memory of opening a project of about 50 MB.
hm_bench(quadrel_project_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/quadrel_project_bench.cpp
         LIBS quadrel_core hm_bench_support)
quadrel_objects_made_once(quadrel_project_bench)
