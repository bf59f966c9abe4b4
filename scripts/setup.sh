#!/usr/bin/env bash
# Installs the Debian packages the game needs (only those that are missing).
# Usage: scripts/setup.sh [play|test]
set -euo pipefail
mode="${1:-play}"
packages=(build-essential cmake ninja-build pkg-config
  libbullet-dev librecast-dev libsdl2-dev libepoxy-dev libopenal-dev libimgui-dev libsqlite3-dev
  nlohmann-json3-dev libglm-dev libstb-dev libfmt-dev libspdlog-dev libgtest-dev libbenchmark-dev
  fonts-wqy-microhei fonts-dejavu-core)
if [ "$mode" = test ]; then
  packages+=(xvfb xauth libgl1-mesa-dri clang)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
