# A property get through IDispatch::Invoke against the same get through the vtable.
if(TARGET hm_dispatchtestserver)
  hm_bench(com_dispatch_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/com_dispatch_bench.cpp
           LIBS hm_dispatchtestserver hm_com)
endif()
