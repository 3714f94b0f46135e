#!/usr/bin/env bash
# Builds the libFuzzer targets (clang-14, AddressSanitizer, UndefinedBehaviorSanitizer; see
# cmake/Fuzzing.cmake) into build-fuzz/ (or $BUILD_DIR) and fuzzes for a bounded time:
#   scripts/fuzz.sh [seconds=60] [target=all]
# Targets: osb and osg (the native scene readers; every scene read is sized, picked and drawn on
# a headless window), mesh (the mesh importer, the input read as a model file beside the files a
# model may name, hostile ones among them: <build>/fuzz/hostile-files), handoff (the reader of
# what the mesh import helper hands back, under the mesh fuzzing's budget; the scene is converted
# and used as the scene readers' are), normals (the normals made for meshes whose file gives
# none: meshes of the text format of TestSupport/SceneGraph/fuzz/MeshNormalsFuzz.h, their normals
# made, checked and used as the scene readers' are), ply (the PLY parser), cloudsip (the PLY reader
# plug-in from file to drawn geometry), bindings (the input mappings' file reader, with a save and
# load back), trial (the shader trial's messages, each side's stream read as that side reads it and
# checked: TestSupport/SceneGraph/fuzz/ShaderTrialFuzz.h), all (each in turn, for the given seconds
# each). With 0 seconds each target only runs over its seeds. Each target's corpus grows in
# <build>/fuzz/corpus-<target>, seeded from the committed seeds (the scene seeds are written by
# the scene writers, the hand-off seeds by the helper's writer from the mesh seeds' models, beside
# the inputs of earlier findings in TestSupport/SceneGraph/fuzz/regressions; the trial's are the
# protocol writers' frames in TestSupport/SceneGraph/fuzz/shader-trial); a finding leaves its
# input in <build>/fuzz/ as crash-*, leak-*, timeout-* or oom-* and makes the script fail.
# FUZZ_SKIP_BUILD=1 runs what was built before (several runs in parallel share one build);
# FUZZ_QUICK_BUILD=1 compiles without optimisation (quicker to build, slower to fuzz: CI's check);
# JOBS sets the build's parallel jobs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-60}"
target="${2:-all}"
case "$target" in
  osb | osg | mesh | handoff | normals | ply | cloudsip | bindings | trial | all) ;;
  *) echo "usage: $0 [seconds] [osb|osg|mesh|handoff|normals|ply|cloudsip|bindings|trial|all]" >&2; exit 2 ;;
esac

if [ -z "${FUZZ_SKIP_BUILD:-}" ]; then
  "$root/scripts/deps.sh"
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DVYR_FUZZ=ON \
    -DVYR_FUZZ_QUICK_BUILD="$([ -n "${FUZZ_QUICK_BUILD:-}" ] && echo ON || echo OFF)" \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 "${launcher[@]}" >/dev/null
  cmake --build "$build" --target vyr_fuzzers --parallel "${JOBS:-$(nproc)}"
fi

fuzz="$build/fuzz"
cd "$fuzz"
# Mesa keeps some of its allocations until the process ends, and so does fontconfig (behind the
# PLY reader's dialog).
printf 'leak:%s\n' libEGL_mesa libGLX_mesa libgallium swrast_dri libLLVM libglapi libfontconfig >lsan.supp
# The mesh import library drops some of its own buffers when a malformed model makes it give up
# half-way (arrays it allocated itself and never handed over): not ours to free.
printf 'leak:%s\n' libassimp.so >>lsan.supp
# Mesa's GLSL linker reads memory it freed itself (strlen on its own message text) when a fragment
# program calls a vertex-only built-in such as ftransform(): a fault of the platform's library,
# reached by any shader text a scene names, reported only by the interceptors inside Mesa.
printf 'interceptor_via_lib:%s\n' swrast_dri >asan.supp
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:suppressions=$fuzz/asan.supp:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$fuzz/lsan.supp:${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
# A scene may nest as deep as the readers allow (4096 levels), and reading, drawing, picking and
# releasing it recurse once per level: under 1 MB of stack in the program's own build, but the
# sanitized build without optimisation (CI's check) takes ten times that per level. Room for it.
ulimit -s 65536 2>/dev/null || ulimit -s unlimited 2>/dev/null ||
  echo "fuzz.sh: could not raise the stack limit ($(ulimit -s) KB): scenes near the nesting limit may overflow it" >&2
# The headless window of the drawing: EGL without a display.
export EGL_PLATFORM=surfaceless
# The software renderer's worker threads only add noise to one-input-at-a-time runs.
export LP_NUM_THREADS="${LP_NUM_THREADS:-0}"
# The driver's shader cache (in the user's home by default) would skip the compile of a program
# text an earlier run or another program compiled: this script's runs keep theirs in a folder of
# their own, emptied at each run's start and removed at the end (the helpers of the shader trial
# share it: they take the environment).
shader_cache="$fuzz/shader-cache-$$"
export MESA_SHADER_CACHE_DIR="$shader_cache"
trap 'rm -rf "$shader_cache"' EXIT

# seeds <target> <corpus folder>: fills the corpus folder with the target's seeds.
seeds() {
  mkdir -p "$2"
  case "$1" in
    osb | osg)
      # A folder of its own per target: runs of several targets in parallel write their seeds at once.
      mkdir -p "scene-seeds-$1"
      ./SceneFileFuzzSeedWriter "scene-seeds-$1"
      find "scene-seeds-$1" "$root/TestSupport/SceneGraph/fuzz/regressions" -name "*.$1" -exec cp {} "$2" \;
      ;;
    mesh)
      mkdir -p scene-seeds-mesh
      ./SceneFileFuzzSeedWriter scene-seeds-mesh
      find scene-seeds-mesh -name "mesh-*" -exec cp {} "$2" \;
      ;;
    handoff)
      mkdir -p scene-seeds-handoff
      ./SceneFileFuzzSeedWriter scene-seeds-handoff
      find scene-seeds-handoff -name "handoff-*" -exec cp {} "$2" \;
      find "$root/TestSupport/SceneGraph/fuzz/regressions" -name "*.handoff" -exec cp {} "$2" \;
      ;;
    normals) cp "$root"/TestSupport/SceneGraph/fuzz/mesh-normals/* "$2" ;;
    ply) cp "$root"/Libs/Ply/fuzz/corpus/* "$2" ;;
    cloudsip) cp "$root"/Libs/Ply/fuzz/corpus/* "$root"/Plugins/Cloudsip/fuzz/corpus/* "$2" ;;
    bindings) cp "$root"/Core/HumanInterface/fuzz/corpus/* "$2" ;;
    trial) cp "$root"/TestSupport/SceneGraph/fuzz/shader-trial/* "$2" ;;
  esac
}

# run <target>: fuzzes one target for $seconds (over its seeds only with 0).
run() {
  local name="$1" program max_len=65536 corpus="$fuzz/corpus-$1"
  local -a env=() options=()
  case "$name" in
    osb | osg) program=./SceneFileFuzzer env=(SCENE_FUZZ_FORMAT="$name") ;;
    # Models nesting beyond the readers' limit take some room.
    mesh) program=./SceneFileFuzzer env=(SCENE_FUZZ_FORMAT=mesh) max_len=262144 ;;
    # The hand-off of the model nesting at the readers' limit takes about 350 KB.
    handoff) program=./SceneFileFuzzer env=(SCENE_FUZZ_FORMAT=handoff) max_len=524288 ;;
    normals) program=./SceneFileFuzzer env=(SCENE_FUZZ_FORMAT=normals) ;;
    ply) program=./PlyFuzzer max_len=8192 ;;
    # The reader's progress lines go to standard output: closed. A header with more vertex
    # properties than the mapping dialog shows takes some room.
    cloudsip) program=./CloudsipFuzzer max_len=32768 options=(-close_fd_mask=1) ;;
    bindings) program=./MappingFileFuzzer max_len=8192 ;;
    # Room for a frame of more than one of the helper's reading pieces (64 KiB). No allocation of
    # 64 MiB or more (the most a request's counts take is 7 MiB): a head that claims more than
    # comes must take no room for it.
    trial) program=./ShaderTrialFuzzer max_len=131072 options=(-malloc_limit_mb=64) ;;
  esac
  # Each run's driver starts on an empty shader cache (shader_cache above).
  rm -rf "$shader_cache"
  mkdir "$shader_cache"
  seeds "$name" "$corpus"
  echo "== fuzzing $name for ${seconds}s (corpus $corpus)"
  if [ "$seconds" -eq 0 ]; then
    env "${env[@]}" "$program" -runs=0 -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 "${options[@]}" \
      -artifact_prefix="$fuzz/$name-" "$corpus"
  else
    env "${env[@]}" "$program" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
      "${options[@]}" -print_final_stats=1 -artifact_prefix="$fuzz/$name-" "$corpus"
  fi
}

if [ "$target" = all ]; then
  for t in osb osg mesh handoff normals ply cloudsip bindings trial; do run "$t"; done
else
  run "$target"
fi
