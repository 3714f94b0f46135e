#!/usr/bin/env bash
# Configures and builds the tree into build/ (or $BUILD_DIR). Compiles through ccache when it is
# installed (scripts/deps.sh installs it). VYR_WARNINGS_AS_ERRORS=ON makes compiler warnings
# errors (CI's build does).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
options=(-DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}")
if [ -n "${VYR_WARNINGS_AS_ERRORS:-}" ]; then
  options+=(-DVYR_WARNINGS_AS_ERRORS="$VYR_WARNINGS_AS_ERRORS")
fi
cmake -S "$root" -B "$build" -G Ninja "${options[@]}"
cmake --build "$build" --parallel "${JOBS:-$(nproc)}"
