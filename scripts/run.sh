#!/usr/bin/env bash
# Installs what is needed, builds everything and starts the viewer program.
# Without a display the program runs inside Xvfb.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
if [ -n "${DISPLAY:-}" ]; then
  exec "$build/bin/Scenewright" "$@"
else
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$build/bin/Scenewright" "$@"
fi
