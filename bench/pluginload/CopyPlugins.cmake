# cmake -DSOURCE=<library> -DFOLDER=<folder> -DCOUNT=<n> -P CopyPlugins.cmake
# Copies the benchmark's plug-in library to <folder>/BenchPlugin1.so .. BenchPlugin<n>.so.
file(MAKE_DIRECTORY ${FOLDER})
foreach(i RANGE 1 ${COUNT})
  configure_file(${SOURCE} ${FOLDER}/BenchPlugin${i}.so COPYONLY)
endforeach()
