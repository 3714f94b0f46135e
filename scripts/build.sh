#!/usr/bin/env bash
# Configures and builds the tree into build/ (or $BUILD_DIR). Compiles through ccache when it is
# installed (scripts/deps.sh installs it). VYR_WARNINGS_AS_ERRORS=ON makes compiler warnings
# errors (CI's build does).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
options=(-DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}")
# The optimised build keeps line tables only: backtraces and sanitizer reports still name files and
# lines, and a cold build costs about a fifth less CPU than with full debug information. For a
# debugger's view of variables, build with BUILD_TYPE=Debug.
if [ "${BUILD_TYPE:-RelWithDebInfo}" = RelWithDebInfo ]; then
  options+=("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
fi
if [ -n "${VYR_WARNINGS_AS_ERRORS:-}" ]; then
  options+=(-DVYR_WARNINGS_AS_ERRORS="$VYR_WARNINGS_AS_ERRORS")
fi
cmake -S "$root" -B "$build" -G Ninja "${options[@]}"
cmake --build "$build" --parallel "${JOBS:-$(nproc)}"
