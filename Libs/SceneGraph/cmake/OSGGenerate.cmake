# osg_generate_bases(<target> <OSG<X>.fcd files...>)
#
# Generates OSG<X>Fields.h, OSG<X>Base.h and OSG<X>Base.cpp for each field-container
# description with tools/fcdgen.py (its reader and templates are in tools/fcd/), compiles
# the sources into <target> and puts the generated headers on its (public) include path.
# Used by the scene-graph library and by every library that adds container types (the
# stage library, test libraries).

find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(OSG_FCDGEN_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/../tools/fcdgen.py CACHE INTERNAL "field-container generator")
# The generator's reader, emitter and templates: a change to any of them regenerates every
# base, and the generator rewrites only the files whose text changes.
file(GLOB OSG_FCDGEN_PARTS CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/../tools/fcd/*.py ${CMAKE_CURRENT_LIST_DIR}/../tools/fcd/templates/*.tmpl)
set(OSG_FCDGEN_DEPENDS ${OSG_FCDGEN_SCRIPT} ${OSG_FCDGEN_PARTS} CACHE INTERNAL "files of the field-container generator")
# find_package sets the interpreter in this directory's scope only; libraries in other
# folders call the function too.
set(OSG_FCDGEN_PYTHON ${Python3_EXECUTABLE} CACHE INTERNAL "interpreter of the field-container generator")

function(osg_generate_bases target)
  set(outdir ${CMAKE_CURRENT_BINARY_DIR}/osggen/${target})
  file(MAKE_DIRECTORY ${outdir})
  set(generated "")
  foreach(fcd ${ARGN})
    get_filename_component(abs ${fcd} ABSOLUTE)
    get_filename_component(stem ${fcd} NAME_WE)
    set(outs ${outdir}/${stem}Fields.h ${outdir}/${stem}Base.h ${outdir}/${stem}Base.cpp)
    add_custom_command(
      OUTPUT ${outs}
      COMMAND ${OSG_FCDGEN_PYTHON} ${OSG_FCDGEN_SCRIPT} --out ${outdir} ${abs}
      DEPENDS ${abs} ${OSG_FCDGEN_DEPENDS}
      COMMENT "Generating ${stem}Base from ${stem}.fcd"
      VERBATIM)
    list(APPEND generated ${outs})
  endforeach()
  target_sources(${target} PRIVATE ${generated})
  target_include_directories(${target} PUBLIC ${outdir})
endfunction()
