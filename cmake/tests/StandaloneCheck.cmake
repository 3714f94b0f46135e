# Runs scripts/check-standalone.py on a unity build of Standalone/, made anew in BUILD, and fails
# unless the check fails naming exactly the files that compile only inside their batch.
#   cmake -DFIXTURE=<Standalone/> -DBUILD=<folder> -DCHECK=<script> -DPYTHON=<python3>
#         -DCXX=<compiler> -P StandaloneCheck.cmake
set(expected
  cmake/tests/Standalone/LeaningHeader.cpp
  cmake/tests/Standalone/NeedsMap.h
  cmake/tests/Standalone/UsesWhatTheBatchIncluded.cpp)

file(REMOVE_RECURSE ${BUILD})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${FIXTURE} -B ${BUILD} -G Ninja -DCMAKE_CXX_COMPILER=${CXX}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring the fixture failed:\n${output}")
endif()
# The batch compiles: the unity build hides every fault the check is to name.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the fixture's unity build failed:\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env JOBS=1 ${PYTHON} ${CHECK} ${BUILD}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "the check ended with ${status}, not 1:\n${output}${errors}")
endif()
# The names it lists after its verdict, two spaces in.
string(REGEX REPLACE ".*include what they use\\):\n" "" listed "${errors}")
string(REGEX MATCHALL "  [^\n]+" named "${listed}")
list(TRANSFORM named STRIP)
if(NOT named STREQUAL expected)
  message(FATAL_ERROR "the check named\n  ${named}\ninstead of\n  ${expected}\n${errors}")
endif()
message(STATUS "the check named ${named}")
