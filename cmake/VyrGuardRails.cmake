# Compiler and link guard rails for the code of this tree.
#
# Warnings: every target of the tree compiles with the warnings below; third-party headers come
# in as system headers and stay quiet. CI's build (.ci/run) makes them errors with
# -DVYR_WARNINGS_AS_ERRORS=ON; a developer's default build keeps them warnings.

option(VYR_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)

set(VYR_WARNINGS -Wall -Wextra)
set(VYR_CXX_WARNINGS -Wnon-virtual-dtor -Woverloaded-virtual)
add_compile_options(
  "$<$<COMPILE_LANGUAGE:C,CXX>:${VYR_WARNINGS}>"
  "$<$<COMPILE_LANGUAGE:CXX>:${VYR_CXX_WARNINGS}>")
# In a unity build every source is included from the batch file, so GCC takes it for a header
# and warns about test fixtures in anonymous namespaces (a warning meant for headers only).
if(VYR_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>")
endif()
if(VYR_WARNINGS_AS_ERRORS)
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-Werror>")
endif()

# vyr_check_link_cycles(): fails the configuration when libraries of the tree link each other in
# a loop (static libraries in a loop link only because CMake repeats them on the command line,
# and hide which one really builds on which). Call it after every folder is added.
function(vyr_check_link_cycles)
  set(targets "")
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    get_property(dir_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND dirs ${subdirs})
    list(APPEND targets ${dir_targets})
  endwhile()

  # Edges: the libraries of the tree each library links (privately or in its interface).
  set(libraries "")
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type MATCHES "LIBRARY$")
      list(APPEND libraries ${t})
    endif()
  endforeach()
  foreach(t ${libraries})
    get_target_property(type ${t} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(private ${t} LINK_LIBRARIES)
      if(private)
        list(APPEND links ${private})
      endif()
    endif()
    get_target_property(interface ${t} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    set(edges "")
    foreach(l ${links})
      if(l IN_LIST libraries)
        list(APPEND edges ${l})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES edges)
    set(_vyr_edges_${t} ${edges})
  endforeach()

  # Depth-first search; a library met again while on the current path closes a loop.
  foreach(start ${libraries})
    if(DEFINED _vyr_done_${start})
      continue()
    endif()
    set(path ${start})
    set(pending_${start} ${_vyr_edges_${start}})
    while(path)
      list(GET path -1 top)
      if(pending_${top})
        list(POP_FRONT pending_${top} next)
        if(next IN_LIST path)
          list(FIND path ${next} at)
          list(SUBLIST path ${at} -1 loop)
          list(APPEND loop ${next})
          list(JOIN loop " -> " loop)
          message(FATAL_ERROR "Libraries link each other in a loop: ${loop}")
        endif()
        if(NOT DEFINED _vyr_done_${next})
          list(APPEND path ${next})
          set(pending_${next} ${_vyr_edges_${next}})
        endif()
      else()
        set(_vyr_done_${top} TRUE)
        list(POP_BACK path)
      endif()
    endwhile()
  endforeach()
endfunction()
