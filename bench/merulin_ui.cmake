# The tree-list grid's painting in the middle of a long tree against a
# short one.
if(TARGET merulin_ui)
  hm_bench(merulin_ui_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/merulin_ui_bench.cpp LIBS merulin_ui hm_bench_qtmain)
endif()
