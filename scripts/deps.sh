#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the programs and the tests need.
set -euo pipefail
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config python3
  qtbase5-dev libqt5opengl5-dev
  # Qt's SVG image and icon plug-ins: the viewer's tool-bar and tree icons are SVG files.
  libqt5svg5
  libboost-program-options-dev libboost-serialization-dev libboost-filesystem-dev libboost-system-dev
  libgl1-mesa-dev libglu1-mesa-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libstb-dev libtiff-dev libfreetype-dev libfontconfig-dev fontconfig fonts-dejavu-core libassimp-dev
  # The shader trial helper makes its context through the window's X display.
  libx11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  xdg-utils
  clang-14 libclang-rt-14-dev
  # The format check of CI (scripts/check-sources.sh).
  clang-format-14
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
