# The layer page's refresh (rows from a model layer set, U-value, caption)
# against putting the same cells into the list directly; the structure
# grid filled from a part against opening the part alone.
if(TARGET merulin_layers_ui AND TARGET tabulo)
  hm_bench(merulin_layers_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/merulin_layers_bench.cpp
           LIBS merulin_layers_ui quadrel_core hm_testsupport hm_bench_qtmain ${CMAKE_DL_LIBS})
  target_compile_definitions(merulin_layers_bench PRIVATE HM_TABULO_PATH="$<TARGET_FILE:tabulo>"
                             HM_PRESETTO_PATH="$<TARGET_FILE:presetto>")
  add_dependencies(merulin_layers_bench tabulo presetto regsvr)
endif()
