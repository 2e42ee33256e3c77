# The wall diagrams drawn into an image against a bare QPainter drawing the
# same lines, texts and node squares.
if(TARGET lamello_draw)
  hm_bench(lamello_draw_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/lamello_draw_bench.cpp LIBS lamello_draw)
  target_include_directories(lamello_draw_bench PRIVATE ${CMAKE_SOURCE_DIR}/lamello/control/tests)
endif()
