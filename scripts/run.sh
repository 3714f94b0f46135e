#!/usr/bin/env bash
# Installs what is needed, builds everything and starts the viewer program, or with --blankframe as
# the first argument the minimal viewer program; the other arguments go to the program.
# Without a display the program runs inside Xvfb.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
program=Scenewright
if [ "${1:-}" = "--blankframe" ]; then
  program=Blankframe
  shift
fi
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
if [ -n "${DISPLAY:-}" ]; then
  exec "$build/bin/$program" "$@"
else
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$build/bin/$program" "$@"
fi
