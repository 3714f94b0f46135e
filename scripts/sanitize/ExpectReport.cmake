# Runs a program that plants a fault and fails unless the sanitizer fails the run and its output
# names every expected text (a CMake regular expression each, no commas), e.g. the planted functions.
#   cmake -DPROGRAM=<path> -DMODE=<argument> -DEXPECT=<regex>,<regex>... -P ExpectReport.cmake
execute_process(COMMAND "${PROGRAM}" ${MODE} OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
string(REPLACE "," ";" expectations "${EXPECT}")
set(missing)
foreach(expected IN LISTS expectations)
  if(NOT output MATCHES "${expected}")
    list(APPEND missing "${expected}")
  endif()
endforeach()
if(missing OR result EQUAL 0)
  message(FATAL_ERROR "The sanitizer did not report the planted fault (exit ${result}); missing: ${missing}\n"
                      "Does a suppression match a frame the project's code runs under?\n${output}")
endif()
message(STATUS "Reported as planted (exit ${result}).")
