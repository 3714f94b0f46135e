#!/bin/sh
# Fuzzes the native scene-file readers with libFuzzer (clang-14, AddressSanitizer and
# UndefinedBehaviorSanitizer) for a bounded time.
#   run_fuzz.sh [seconds=180] [build folder=<repo>/build-fuzz]
# Crashes are written as crash-* files into the build folder; the corpus grows in
# <build folder>/corpus (seeded with scenes written by the writers).
set -eu

seconds=${1:-180}
here=$(cd "$(dirname "$0")" && pwd)
build=${2:-$here/../../../build-fuzz}
jobs=${FUZZ_BUILD_JOBS:-3}

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None \
      -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build "$build" -j "$jobs"

mkdir -p "$build/corpus"
"$build/SceneFileFuzzSeedWriter" "$build/corpus"

cd "$build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
./SceneFileFuzzer -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
                  -print_final_stats=1 corpus
