# hm_idl(<target> <file.idl>... [IMPORT_DIRS <dir>...])
#
# Runs the interface compiler (tools/idlc) on each file at build time and
# adds the generated source to <target>. For a.idl it writes a.h and a.cpp
# into <binary dir>/<target>_idl/, which becomes a PUBLIC include folder of
# the target: code includes "a.h". Imports are looked up next to the
# importing file and in IMPORT_DIRS; list every file whose header is used
# (an imported file's header is included, not generated, by its importer).
# The system's interpreter when there is one (standard library only).
find_program(HM_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT HM_PYTHON3)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(HM_PYTHON3 "${Python3_EXECUTABLE}" CACHE FILEPATH "" FORCE)
endif()
set(HM_IDLC "${CMAKE_CURRENT_LIST_DIR}/../tools/idlc/idlc.py" CACHE INTERNAL "")

function(hm_idl target)
  cmake_parse_arguments(I "" "" "IMPORT_DIRS" ${ARGN})
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_idl")
  set(include_args)
  foreach(d ${I_IMPORT_DIRS})
    get_filename_component(d "${d}" ABSOLUTE)
    list(APPEND include_args -I "${d}")
  endforeach()
  set(all_idl)
  foreach(f ${I_UNPARSED_ARGUMENTS})
    get_filename_component(f "${f}" ABSOLUTE)
    list(APPEND all_idl "${f}")
  endforeach()
  foreach(f ${all_idl})
    get_filename_component(stem "${f}" NAME_WE)
    add_custom_command(
      OUTPUT "${out_dir}/${stem}.h" "${out_dir}/${stem}.cpp"
      COMMAND "${HM_PYTHON3}" "${HM_IDLC}" ${include_args} -o "${out_dir}" "${f}"
      DEPENDS "${f}" "${HM_IDLC}" ${all_idl}
      COMMENT "idlc ${stem}.idl"
      VERBATIM)
    target_sources(${target} PRIVATE "${out_dir}/${stem}.h" "${out_dir}/${stem}.cpp")
  endforeach()
  target_include_directories(${target} PUBLIC "${out_dir}")
endfunction()
