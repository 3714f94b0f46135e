#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test.
# Tests that need widgets or OpenGL start their own Xvfb (xvfb-run), so no display is needed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
cd "$build"
ctest --output-on-failure --parallel "${JOBS:-$(nproc)}" "$@"
