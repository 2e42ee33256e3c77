# The corner model reused against a fresh relaxation, and the Glaser check
# of a 30-layer wall against a plain loop over the same layers.
if(TARGET lamello_physics)
  hm_bench(lamello_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/lamello_bench.cpp LIBS lamello_physics)
endif()
