# Object creation through CoCreateInstance against new + QueryInterface.
if(TARGET hm_testserver)
  hm_bench(com_create_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/com_create_bench.cpp
           LIBS hm_com hm_registry)
  target_include_directories(com_create_bench PRIVATE
    ${CMAKE_SOURCE_DIR}/platform/com/tests/runtime/testserver)
  target_compile_definitions(com_create_bench PRIVATE
    HM_TESTSERVER_PATH="$<TARGET_FILE:hm_testserver>")
  add_dependencies(com_create_bench hm_testserver)
endif()
