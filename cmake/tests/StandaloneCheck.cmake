# Runs scripts/check-standalone.py on a unity build of Standalone/ and fails unless the check fails
# naming exactly the files that compile only inside their batch; then again, once the batch's first
# source, which the build compiled on its own, was edited since the build. The check looks at the
# files a git work tree tracks, so the fixture and the check are copied into one made anew in BUILD:
# the edit never touches the source tree.
#   cmake -DFIXTURE=<Standalone/> -DBUILD=<folder> -DCHECK=<script> -DPYTHON=<python3>
#         -DCXX=<compiler> -P StandaloneCheck.cmake
set(tree ${BUILD}/tree)
set(build ${BUILD}/build)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "${command} failed:\n${output}")
  endif()
endfunction()

# Runs the check and fails unless it fails naming exactly the files given, in order.
function(expect_named when)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env JOBS=1 ${PYTHON} ${tree}/scripts/check-standalone.py ${build}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 1)
    message(FATAL_ERROR "${when}: the check ended with ${status}, not 1:\n${output}${errors}")
  endif()
  # The names it lists after its verdict, two spaces in.
  string(REGEX REPLACE ".*include what they use\\):\n" "" listed "${errors}")
  string(REGEX MATCHALL "  [^\n]+" named "${listed}")
  list(TRANSFORM named STRIP)
  if(NOT named STREQUAL ARGN)
    message(FATAL_ERROR "${when}: the check named\n  ${named}\ninstead of\n  ${ARGN}\n${errors}")
  endif()
  message(STATUS "${when}: the check named ${named}")
endfunction()

file(REMOVE_RECURSE ${BUILD})
file(COPY ${FIXTURE}/ DESTINATION ${tree})
file(COPY ${CHECK} DESTINATION ${tree}/scripts)
run(git -C ${tree} init -q)
run(git -C ${tree} add -A)
run(${CMAKE_COMMAND} -S ${tree} -B ${build} -G Ninja -DCMAKE_CXX_COMPILER=${CXX})
# The batch compiles: the unity build hides every fault the check is to name.
run(${CMAKE_COMMAND} --build ${build})

# The last source of the batch is one of them.
expect_named("after the build" LeaningHeader.cpp NeedsMap.h UsesWhatTheBatchIncluded.cpp)

# Opening.cpp no longer includes <map>, which NeedsMap.h, included after it, leans on. The build
# compiled it on its own as the first of its batch, before the edit: it is compiled again.
file(READ ${tree}/Opening.cpp text)
string(REPLACE "#include <map>\n" "" edited "${text}")
if(edited STREQUAL text)
  message(FATAL_ERROR "Opening.cpp includes no <map> to leave out")
endif()
file(WRITE ${tree}/Opening.cpp "${edited}")
expect_named("Opening.cpp edited since the build"
  LeaningHeader.cpp NeedsMap.h Opening.cpp UsesWhatTheBatchIncluded.cpp)
