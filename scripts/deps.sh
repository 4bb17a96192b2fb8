#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
# Installs the Debian packages that the build, the programs and the tests need,
# when any is missing, plus the extra packages a command names.
# Usage: scripts/deps.sh [extra-package ...]
#
# Every library the configure looks for is here or among a command's extras;
# a missing one stops the configure with the package's name.
set -euo pipefail

packages=(
  # compiler and build tools
  build-essential cmake pkg-config
  # the desktop layer: PNG and the stb image decoder; zlib for the snapshot
  # tool's animated PNGs
  libpng-dev libstb-dev zlib1g-dev
  # the Qt host: Qt 6 widgets, the desktop's event sounds through libcanberra,
  # ALSA's headers (the host silences ALSA's messages where there is no card)
  qt6-base-dev libcanberra-dev libasound2-dev sound-theme-freedesktop
  # the tests: GoogleTest, and Xvfb with the tools that drive a real window;
  # Git for the release script's test and FetchContent
  libgtest-dev libgmock-dev libx11-dev git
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
