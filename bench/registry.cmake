# The registry: a recursive query of a deep key tree, through the reg tool
# and through the walk alone.
hm_bench(registry_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/registry_bench.cpp LIBS hm_registry)
target_compile_definitions(registry_bench PRIVATE HM_REG_TOOL="$<TARGET_FILE:reg>")
add_dependencies(registry_bench reg)
