# The libFuzzer build (scripts/fuzz.sh configures it into a folder of its own with clang-14):
# every library of the tree is compiled with libFuzzer's coverage, AddressSanitizer and
# UndefinedBehaviorSanitizer, and the fuzz targets are added beside the libraries they read
# with. Build only the fuzz targets (target vyr_fuzzers); the rest of the tree is not meant
# for this configuration.
option(VYR_FUZZ "Add the libFuzzer targets and build everything for them (clang only)" OFF)
option(VYR_FUZZ_QUICK_BUILD "Compile the fuzz build without optimisation: quicker to build, slower to fuzz (CI's check)" OFF)

if(VYR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VYR_FUZZ needs clang (libFuzzer): configure with CMAKE_CXX_COMPILER=clang++-14.")
  endif()
  if(VYR_SANITIZE_ADDRESS OR VYR_SANITIZE_THREAD)
    message(FATAL_ERROR "VYR_FUZZ brings its own sanitizers: leave VYR_SANITIZE_* off.")
  endif()
  set(_vyr_fuzz_sanitize -fsanitize=address,undefined -fno-sanitize-recover=undefined)
  # Optimised a little, with line tables for the stack traces of findings.
  if(VYR_FUZZ_QUICK_BUILD)
    add_compile_options(-O0 -gline-tables-only)
  else()
    add_compile_options(-O1 -gline-tables-only)
  endif()
  add_compile_options(${_vyr_fuzz_sanitize} -fsanitize=fuzzer-no-link -fno-omit-frame-pointer)
  add_link_options(${_vyr_fuzz_sanitize})
  add_custom_target(vyr_fuzzers)
  set(VYR_FUZZ_DIR ${CMAKE_BINARY_DIR}/fuzz)
endif()

# vyr_add_fuzzer(<name> SOURCES <...> [LIBS <...>]): a libFuzzer program in <build>/fuzz/.
# Call it only when VYR_FUZZ is on.
function(vyr_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VYR_FUZZ_DIR} AUTOMOC OFF AUTOUIC OFF)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  add_dependencies(vyr_fuzzers ${name})
endfunction()

# vyr_add_fuzz_tool(<name> SOURCES <...> [LIBS <...>]): a helper program of the fuzzing (a
# seed writer) in <build>/fuzz/, built with the fuzz targets.
function(vyr_add_fuzz_tool name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VYR_FUZZ_DIR} AUTOMOC OFF AUTOUIC OFF)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  add_dependencies(vyr_fuzzers ${name})
endfunction()
