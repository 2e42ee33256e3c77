# Opening an element catalogue of 10,000 elements in Merulin's document
# against a bare expat parse of its file, and the memory kept after it is
# closed.
if(TARGET merulin_pages)
  hm_bench(merulin_catalogue_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/merulin_catalogue_bench.cpp
           ${CMAKE_CURRENT_LIST_DIR}/support/CatalogueFile.cpp
           LIBS merulin_pages merulin_shell merulin_shell_testsupport merulin_app quadrel_core hm_bench_support
                hm_testsupport)
  target_compile_definitions(merulin_catalogue_bench PRIVATE HM_QUADREL_PATH="$<TARGET_FILE:quadrel>"
                                                   HM_TABULO_PATH="$<TARGET_FILE:tabulo>"
                                                   HM_LAMELLO_PATH="$<TARGET_FILE:lamello>")
  add_dependencies(merulin_catalogue_bench quadrel tabulo lamello regsvr)
  quadrel_objects_made_once(merulin_catalogue_bench)
endif()
