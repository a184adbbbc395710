# Our own run-time libraries under the names tovira.dll loads (Log.dll, POSDLL.dll, tsclib.dll,
# bpladll.dll): the simulated printers, Log.dll, the open drivers and the benchmarks' no-op
# libraries. Each exports exactly the names given, undecorated, and keeps its Windows file name on
# both builds.

# Writes the export list of a library: a .def file on Windows, a version script elsewhere.
function(tovira_export_file path file_name names)
  if(WIN32)
    set(text "LIBRARY ${file_name}\nEXPORTS\n")
    foreach(name IN LISTS names)
      string(APPEND text "  ${name}\n")
    endforeach()
  else()
    set(text "{\n")
    if(names)
      string(APPEND text "  global:\n")
    endif()
    foreach(name IN LISTS names)
      string(APPEND text "    ${name};\n")
    endforeach()
    string(APPEND text "  local: *;\n};\n")
  endif()
  file(CONFIGURE OUTPUT ${path} CONTENT "${text}" @ONLY)
endfunction()

# Links one library from its objects with the given export list into output_dir; further
# arguments are libraries it links.
function(tovira_library_link target objects file_name export_file output_dir)
  add_library(${target} SHARED $<TARGET_OBJECTS:${objects}>)
  tovira_dll_name(${target} ${file_name})
  target_link_libraries(${target} PRIVATE ${ARGN})
  set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${output_dir}
                                             RUNTIME_OUTPUT_DIRECTORY ${output_dir}
                                             ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/${target}
                                             LINK_DEPENDS ${export_file})
  if(WIN32)
    target_sources(${target} PRIVATE ${export_file})
    target_link_options(${target} PRIVATE -Wl,--enable-stdcall-fixup -Wl,--exclude-all-symbols)
  else()
    target_link_options(${target} PRIVATE -Wl,--version-script=${export_file})
  endif()
endfunction()

set(TOVIRA_VARIANT_DIR ${CMAKE_BINARY_DIR}/variants)
if(WIN32)
  set(TOVIRA_EXPORT_SUFFIX .def)
else()
  set(TOVIRA_EXPORT_SUFFIX .map)
endif()
# Every library made by tovira_run_time_library, with its variants: what the scenarios need built.
set(TOVIRA_RUN_TIME_LIBRARY_TARGETS "" CACHE INTERNAL "")

# A run-time library of ours from sources: its full build in output_dir and, with VARIANTS, one
# variant per entry built without that one export, in variants/<stem>-without-<entry>/<file_name>,
# for the missing-entry cases. LINK names the libraries it links.
#   tovira_run_time_library(target file_name SOURCES ... NAMES ... [OUTPUT_DIR dir] [VARIANTS]
#                           [LINK ...])
function(tovira_run_time_library target file_name)
  cmake_parse_arguments(PARSE_ARGV 2 arg "VARIANTS" "OUTPUT_DIR" "SOURCES;NAMES;LINK")
  if(NOT arg_OUTPUT_DIR)
    set(arg_OUTPUT_DIR ${TOVIRA_BIN_DIR})
  endif()
  add_library(${target}_objects OBJECT ${arg_SOURCES})
  tovira_options(${target}_objects)
  target_link_libraries(${target}_objects PUBLIC ${arg_LINK})
  get_filename_component(stem ${file_name} NAME_WE)
  set(export_dir ${CMAKE_CURRENT_BINARY_DIR}/exports)

  tovira_export_file(${export_dir}/${stem}${TOVIRA_EXPORT_SUFFIX} "${file_name}" "${arg_NAMES}")
  tovira_library_link(${target} ${target}_objects ${file_name}
                      ${export_dir}/${stem}${TOVIRA_EXPORT_SUFFIX} ${arg_OUTPUT_DIR} ${arg_LINK})
  set(all ${target})

  if(arg_VARIANTS)
    foreach(missing IN LISTS arg_NAMES)
      set(kept ${arg_NAMES})
      list(REMOVE_ITEM kept ${missing})
      set(variant ${target}_without_${missing})
      set(variant_export ${export_dir}/${stem}-without-${missing}${TOVIRA_EXPORT_SUFFIX})
      tovira_export_file(${variant_export} "${file_name}" "${kept}")
      tovira_library_link(${variant} ${target}_objects ${file_name} ${variant_export}
                          ${TOVIRA_VARIANT_DIR}/${stem}-without-${missing} ${arg_LINK})
      list(APPEND all ${variant})
    endforeach()
  endif()
  set(TOVIRA_RUN_TIME_LIBRARY_TARGETS ${TOVIRA_RUN_TIME_LIBRARY_TARGETS} ${all} CACHE INTERNAL "")
endfunction()
