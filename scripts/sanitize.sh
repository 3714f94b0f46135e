#!/usr/bin/env bash
# Builds the tree with a sanitizer into a folder of its own and runs the whole suite under it. Both
# builds also check the standard library's own bounds (_GLIBCXX_ASSERTIONS, cmake/Sanitizers.cmake).
#   scripts/sanitize.sh asan [ctest arguments...]   AddressSanitizer + UndefinedBehaviorSanitizer + leaks
#   scripts/sanitize.sh tsan [ctest arguments...]   ThreadSanitizer
# Build folder: build-asan/ or build-tsan/ (or $BUILD_DIR); JOBS sets the parallel jobs (default 4).
# For developers: CI runs the plain suite (scripts/test.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
kind="${1:-}"
case "$kind" in
  asan) asan=ON tsan=OFF ;;
  tsan) asan=OFF tsan=ON ;;
  *) echo "usage: $0 asan|tsan [ctest arguments...]" >&2; exit 2 ;;
esac
shift
build="${BUILD_DIR:-$root/build-$kind}"
jobs="${JOBS:-4}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DVYR_SANITIZE_ADDRESS=$asan -DVYR_SANITIZE_THREAD=$tsan
cmake --build "$build" --parallel "$jobs"

suppressions="$root/scripts/sanitize"
# An allocation larger than the sanitizer's allocator serves stays its report (the default): a
# size computed from hostile input shows as such instead of a quiet null.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
export TSAN_OPTIONS="suppressions=$suppressions/tsan.supp:halt_on_error=1:second_deadlock_stack=1:${TSAN_OPTIONS:-}"
# The software renderer's own worker threads are not instrumented: draw on the caller's thread.
export LP_NUM_THREADS=0
# Mesa's software driver keeps memory in its own globals: unloaded when a test closes its
# display, that memory would read as leaked with no library left to name, and the leak check
# would trip over the driver's stale thread-local blocks and crash at exit. It stays loaded for
# the whole run (the sanitizer's own library then no longer comes first, which is harmless).
if [ "$kind" = asan ]; then
  for driver in /usr/lib/*/dri/swrast_dri.so; do
    if [ -f "$driver" ]; then
      export LD_PRELOAD="$driver${LD_PRELOAD:+:$LD_PRELOAD}"
      export ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0"
      break
    fi
  done
fi

cd "$build"
ctest --output-on-failure --parallel "$jobs" "$@"
