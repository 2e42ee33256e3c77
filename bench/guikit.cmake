# The tree-list grid's painting in the middle of a long tree against a
# short one.
if(TARGET hm_guikit)
  hm_bench(guikit_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/guikit_bench.cpp LIBS hm_guikit hm_bench_qtmain)
endif()
