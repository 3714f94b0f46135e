#!/bin/sh
# Fuzzes the native scene-file readers with libFuzzer (clang-14, AddressSanitizer and
# UndefinedBehaviorSanitizer) for a bounded time; every scene a reader accepts is sized,
# picked and drawn on a headless window.
#   run_fuzz.sh [seconds=180] [build folder=<repo>/build-fuzz] [format: osb|osg|both=both]
# Crashes are written as crash-* files into the build folder; the corpus grows in
# <build folder>/corpus-<format> (seeded with scenes written by the writers, the hostile
# ones among them). With 0 seconds the fuzzer is only built and run over the seeds.
set -eu

seconds=${1:-180}
here=$(cd "$(dirname "$0")" && pwd)
build=${2:-$here/../../../build-fuzz}
format=${3:-both}
jobs=${FUZZ_BUILD_JOBS:-3}

launcher=$(command -v ccache || true)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None \
      -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
      -DCMAKE_C_COMPILER_LAUNCHER="$launcher" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" >/dev/null
cmake --build "$build" -j "$jobs"

corpus="$build/corpus-$format"
seeds="$build/seeds"
mkdir -p "$corpus" "$seeds"
"$build/SceneFileFuzzSeedWriter" "$seeds"
if [ "$format" != both ]; then
    find "$seeds" -name "*.$format" -exec cp {} "$corpus" \;
else
    cp "$seeds"/* "$corpus"
fi

cd "$build"
# Mesa keeps some of its allocations until the process ends.
printf 'leak:libEGL_mesa\nleak:libGLX_mesa\nleak:libgallium\nleak:swrast_dri\nleak:libLLVM\nleak:libglapi\n' > lsan.supp
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$build/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export EGL_PLATFORM=surfaceless
export SCENE_FUZZ_FORMAT=$([ "$format" = both ] && echo "" || echo "$format")
if [ "$seconds" -eq 0 ]; then
    exec ./SceneFileFuzzer -runs=0 "$corpus"
fi
exec ./SceneFileFuzzer -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
                       -print_final_stats=1 -artifact_prefix="$build/" "$corpus"
