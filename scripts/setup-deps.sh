#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need
# (only those that are missing). Runs apt-get as root or through sudo.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build pkg-config clang
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libx11-dev
  libpugixml-dev libharfbuzz-dev librsvg2-dev libsqlite3-dev libgtest-dev libgmock-dev googletest libbenchmark-dev
  openjdk-17-jdk-headless fonts-wqy-microhei fonts-noto-cjk
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${missing[@]}"
fi
