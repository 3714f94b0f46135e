# Build conventions shared by every folder of the tree.
#
# The build tree mirrors the installed program:
#   bin/<program>   lib/<shared library>   Plugins/<plug-in>.so   Media/   config/default/
# so the folders that the application object derives from its own folder
# ("/../Plugins/", "/../Media/", "/../config/default") exist in both.

set(VYR_ROOT_DIR ${CMAKE_BINARY_DIR})
set(VYR_BIN_DIR ${VYR_ROOT_DIR}/bin)
set(VYR_LIB_DIR ${VYR_ROOT_DIR}/lib)
set(VYR_PLUGIN_DIR ${VYR_ROOT_DIR}/Plugins)
# Plug-ins built only for tests live apart, so the programs never load them.
set(VYR_TEST_PLUGIN_DIR ${VYR_ROOT_DIR}/testplugins)

set(CMAKE_INSTALL_RPATH "$ORIGIN/../lib")

# Unity builds: the sources of each target compile in batches, so the headers they share are
# parsed, and the inline code they share is compiled, once per batch instead of once per file.
# Sources of one target therefore share a batch: two of them must not define the same name at
# file scope (anonymous namespaces and static functions included); a source that cannot share
# one is marked with set_source_files_properties(<file> PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON).
# -DVYR_UNITY_BUILD=OFF compiles file by file (quicker to rebuild after touching one file).
option(VYR_UNITY_BUILD "Compile the sources of each target in batches" ON)
set(CMAKE_UNITY_BUILD ${VYR_UNITY_BUILD})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)

set(VYR_XVFB_RUN xvfb-run -a -s "-screen 0 1920x1080x24")

# Static libraries linked into several deliverables: every deliverable gets its own
# copy of their globals (plug-in registry, module logger), so keep their symbols hidden.
function(vyr_hide_symbols target)
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    POSITION_INDEPENDENT_CODE ON)
endfunction()

# The layers of the tree, lowest first. A library links and includes only libraries of its own
# layer or of lower ones (vyr_check_layers() fails the configuration otherwise), so the headers a
# library sees, and what a change to it rebuilds, follow the map doc/GUIDE.md draws:
#   foundation   small helpers, logging, the PLY parser
#   scenegraph   the scene graph, the stage library, the scene-graph utilities, container editors
#   kernel       events, plug-in frame, model base, input mapping, Qt contributions and utilities
#   model        the scene model with its commands, and what edits through it
#   pipelines    the render manager and the render pipelines
#   views        the scene tree's panel and its command factory
#   application  the application object and the kernel
#   windows      the main-window base, the viewer's render view and window
#   plugins      the plug-in classes and plug-in libraries
#   programs     the programs' main windows
set(VYR_LAYERS foundation scenegraph kernel model pipelines views application windows plugins programs)

# Records what the layer checks read: the target's layer, whether it only serves tests, and the
# folder it belongs to. A folder holds the libraries of one layer; test targets (test plug-ins,
# test mains beside the library they test) do not decide a folder's layer.
function(_vyr_set_layer target layer test)
  list(FIND VYR_LAYERS "${layer}" index)
  if(index EQUAL -1)
    message(FATAL_ERROR "${target}: unknown layer '${layer}' (layers: ${VYR_LAYERS})")
  endif()
  set_target_properties(${target} PROPERTIES VYR_LAYER ${layer} VYR_TEST ${test}
    VYR_FOLDER ${CMAKE_CURRENT_SOURCE_DIR})
  if(test)
    return()
  endif()
  string(MAKE_C_IDENTIFIER "${CMAKE_CURRENT_SOURCE_DIR}" key)
  get_property(known GLOBAL PROPERTY VYR_FOLDER_LAYER_${key})
  if(known AND NOT known STREQUAL layer)
    message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR} holds libraries of two layers (${known} and "
      "${layer} for ${target}): give the library of the other layer a folder of its own")
  endif()
  set_property(GLOBAL PROPERTY VYR_FOLDER_LAYER_${key} ${layer})
  set_property(GLOBAL APPEND PROPERTY VYR_LAYERED_FOLDERS ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# vyr_add_library(<name> LAYER <layer> STATIC|SHARED|OBJECT|INTERFACE|MODULE [TEST] [SOURCES <...>])
# Every library of the tree is created here.
#   STATIC: linked into each deliverable that uses it, with hidden symbols (each deliverable keeps
#           its own copy of the globals: plug-in registry, module logger); src/ is its interface,
#           and headers only its own sources (and tests) use live in src/internal/.
#   SHARED: one library for the whole process, in lib/.
#   OBJECT, INTERFACE: helpers compiled once (or headers only), mostly test support.
#   MODULE: a library loaded at run time by a test.
#   TEST: serves tests only; no library that is not TEST may link it.
function(vyr_add_library name)
  cmake_parse_arguments(L "STATIC;SHARED;OBJECT;INTERFACE;MODULE;TEST" "LAYER" "SOURCES" ${ARGN})
  if(NOT L_LAYER)
    message(FATAL_ERROR "vyr_add_library(${name}): LAYER is missing")
  endif()
  if(L_STATIC)
    add_library(${name} STATIC ${L_SOURCES})
    vyr_hide_symbols(${name})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/src)
      target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src)
    endif()
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/src/internal)
      target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src/internal)
      # The forms stay in src/ beside the sources of the internal headers that include them.
      set_target_properties(${name} PROPERTIES AUTOUIC_SEARCH_PATHS ${CMAKE_CURRENT_SOURCE_DIR}/src)
    endif()
  elseif(L_SHARED)
    add_library(${name} SHARED ${L_SOURCES})
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${VYR_LIB_DIR})
    install(TARGETS ${name} LIBRARY DESTINATION lib)
  elseif(L_OBJECT)
    add_library(${name} OBJECT ${L_SOURCES})
  elseif(L_INTERFACE)
    add_library(${name} INTERFACE ${L_SOURCES})
  elseif(L_MODULE)
    add_library(${name} MODULE ${L_SOURCES})
  else()
    message(FATAL_ERROR "vyr_add_library(${name}): say STATIC, SHARED, OBJECT, INTERFACE or MODULE")
  endif()
  if(L_TEST)
    _vyr_set_layer(${name} ${L_LAYER} TRUE)
  else()
    _vyr_set_layer(${name} ${L_LAYER} FALSE)
  endif()
endfunction()

# vyr_add_plugin(<name> [TEST] SOURCES <...> [LIBS <...>])
# A plug-in library (layer plugins; TEST: built for tests only): hidden symbols but the entry points and the interfaces
# marked for export, bound to its own definitions (-Bsymbolic).
function(vyr_add_plugin name)
  cmake_parse_arguments(P "TEST" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${P_SOURCES})
  vyr_hide_symbols(${name})
  if(P_TEST)
    _vyr_set_layer(${name} plugins TRUE)
    set(outdir ${VYR_TEST_PLUGIN_DIR})
  else()
    _vyr_set_layer(${name} plugins FALSE)
    set(outdir ${VYR_PLUGIN_DIR})
    install(TARGETS ${name} LIBRARY DESTINATION Plugins)
  endif()
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${outdir})
  target_link_options(${name} PRIVATE -Wl,-Bsymbolic -Wl,--no-undefined)
  target_link_libraries(${name} PRIVATE ${P_LIBS})
endfunction()

# vyr_add_program(<name> SOURCES <...> [LIBS <...>])
function(vyr_add_program name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${P_SOURCES})
  vyr_hide_symbols(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VYR_BIN_DIR})
  target_link_options(${name} PRIVATE -Wl,-Bsymbolic)
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  install(TARGETS ${name} RUNTIME DESTINATION bin)
endfunction()

# The timeout only catches a hung test: it grows with a sanitizer build's slowdown.
function(_vyr_sanitized_timeout var seconds)
  if(VYR_SANITIZE_THREAD)
    math(EXPR seconds "${seconds} * 5")
  elseif(VYR_SANITIZE_ADDRESS)
    math(EXPR seconds "${seconds} * 2")
  endif()
  set(${var} ${seconds} PARENT_SCOPE)
endfunction()

# vyr_add_test(<name> [XVFB] [EGL] [OWN_MAIN] [TIMEOUT <s>] SOURCES <...> [LIBS <...>] [LABELS <...>])
# One GoogleTest executable, its cases discovered by CTest.
#   XVFB: needs an X server (widgets, QGLWidget); every run gets its own Xvfb.
#   EGL:  needs OpenGL without X (surfaceless EGL).
#   OWN_MAIN: the sources bring main() (e.g. to create a QApplication).
function(vyr_add_test name)
  cmake_parse_arguments(T "XVFB;EGL;OWN_MAIN" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  if(NOT T_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  _vyr_sanitized_timeout(T_TIMEOUT ${T_TIMEOUT})
  set(props TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    list(APPEND props LABELS ${T_LABELS})
  endif()
  # The temporary folder is the build tree's: what a test makes there (its folders, the scenes a
  # mesh import's helper hands over) and what the code under test removes there (hand-offs left
  # by killed programs) stays out of the machine's /tmp.
  set(env "XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime;TMPDIR=${CMAKE_BINARY_DIR}/test-tmp")
  if(T_XVFB)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${VYR_XVFB_RUN}")
  endif()
  if(T_EGL)
    list(APPEND env "EGL_PLATFORM=surfaceless")
  endif()
  set_target_properties(${name} PROPERTIES VYR_TEST_ENVIRONMENT "${env}")
  # Tests read the shaders and configuration of the build tree.
  add_dependencies(${name} vyr_runtime_files)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_LIST ${name}_CASES
    PROPERTIES ${props})
  # gtest_discover_tests flattens a list-valued property into separate arguments (EGL_PLATFORM was
  # lost that way), so the environment is set by a file of our own, read after the discovered cases.
  _vyr_write_test_environment(${name} "" "" ${name}_environment)
endfunction()

# The driver's shader cache of the tests. A driver that keeps one (Mesa, in the user's home by
# default) skips the compile of a program text it has seen: a test whose program the trial must
# refuse would pass on a fresh machine and fail once any run compiled that program in full, and
# the other way round. Each test case (its process, and the helpers it starts, which take its
# environment) keeps its own under test-shader-cache/, which TestSetUp.ShaderCachesEmptied
# empties at the start of each CTest run: a run sees no cache that an earlier run, another case
# or the user's programs filled. It stays on (not MESA_SHADER_CACHE_DISABLE) as a user's does,
# and the window's compile after a trial finds what the trial compiled. A case run again within
# one CTest run (--repeat) finds what it compiled before.
# (The driver makes a case's folder, not the folders above it.)
set(VYR_TEST_SHADER_CACHE_DIR ${CMAKE_BINARY_DIR}/test-shader-cache)
file(WRITE ${CMAKE_BINARY_DIR}/EmptyTestShaderCaches.cmake
  "file(REMOVE_RECURSE [==[${VYR_TEST_SHADER_CACHE_DIR}]==])\n"
  "file(MAKE_DIRECTORY [==[${VYR_TEST_SHADER_CACHE_DIR}]==])\n")
add_test(NAME TestSetUp.ShaderCachesEmptied COMMAND ${CMAKE_COMMAND} -P ${CMAKE_BINARY_DIR}/EmptyTestShaderCaches.cmake)
set_tests_properties(TestSetUp.ShaderCachesEmptied PROPERTIES FIXTURES_SETUP VyrTestShaderCaches)

# _vyr_write_test_environment(<name> <case regex> <variables> <file name>): a file CTest reads
# after the discovered cases of test executable <name>, giving the cases whose names match
# <case regex> (every case when empty) the environment of the executable's cases, the
# variables of the list <variables> (VAR=value) and a shader cache of their own.
function(_vyr_write_test_environment name match variables file)
  get_target_property(env ${name} VYR_TEST_ENVIRONMENT)
  list(APPEND env ${variables})
  if(match STREQUAL "")
    set(match ".")
  endif()
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${file}.cmake")
  # Bracket arguments keep the texts as they are (a regex's backslashes).
  file(WRITE ${script}
    "set(vyr_environment [==[${env}]==])\n"
    "foreach(case IN LISTS ${name}_CASES)\n"
    "  if(case MATCHES [==[${match}]==])\n"
    "    string(MD5 cache \"\${case}\")\n"
    "    set_tests_properties(\"\${case}\" PROPERTIES FIXTURES_REQUIRED VyrTestShaderCaches ENVIRONMENT\n"
    "      \"\${vyr_environment};MESA_SHADER_CACHE_DIR=${VYR_TEST_SHADER_CACHE_DIR}/${name}-\${cache}\")\n"
    "  endif()\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# vyr_test_environment(<name> <case regex> <VAR=value>...): the variables for the cases of test
# executable <name> whose names match <case regex>, beside the environment every case has.
function(vyr_test_environment name match)
  string(MD5 key "${match}")
  _vyr_write_test_environment(${name} "${match}" "${ARGN}" ${name}_environment_${key})
endfunction()

# vyr_test_timeout(<name> <case> <s>): a timeout of its own for one case of the test executable
# <name>, several times what the case takes on a quiet machine, where the executable's would let a
# hung case run long; grown for the sanitizers as vyr_add_test's.
function(vyr_test_timeout name case seconds)
  _vyr_sanitized_timeout(seconds ${seconds})
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}_timeout_${case}.cmake")
  file(WRITE ${script}
    "foreach(case IN LISTS ${name}_CASES)\n"
    "  if(case STREQUAL \"${case}\")\n"
    "    set_tests_properties(\"\${case}\" PROPERTIES TIMEOUT ${seconds})\n"
    "  endif()\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/xdg-runtime ${CMAKE_BINARY_DIR}/test-tmp)
file(CHMOD ${CMAKE_BINARY_DIR}/xdg-runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# vyr_add_benchmark(<name> SOURCES <...> [LIBS <...>]): a program under bench/ that prints its figures.
function(vyr_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VYR_ROOT_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${B_LIBS})
  add_dependencies(${name} vyr_runtime_files)
endfunction()
