#!/usr/bin/env bash
# Installs the Debian packages the build, the programs and the tests need,
# when any is missing. Usage: scripts/deps.sh [extra-package ...]
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libpng-dev libstb-dev
  qt6-base-dev libcanberra-dev sound-theme-freedesktop
  libgtest-dev libgmock-dev
  xvfb xauth xdotool imagemagick x11-utils
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
