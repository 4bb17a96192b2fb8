#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
# Makes the programs' menu icons from their own scenes: the snapshot tool
# renders a frame of each program on the headless host, ImageMagick scales it
# to each icon size. The icons are committed (orbix2/share/icons,
# orbix3/share/icons); run this again when a program's look changes.
#
# Usage: scripts/make-icons.sh BUILD_DIR   (a build with the tools, ZYN_PROGRAMS=ON)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: $0 BUILD_DIR}
snapshot=$build/tools/snapshot
[ -x "$snapshot" ] || { echo "no $snapshot: build the target snapshot first" >&2; exit 1; }
scripts/deps.sh imagemagick

sizes=(32 48 64 128 256)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The frame of each program that shows most of it at a small size.
"$snapshot" orbix2 --seconds 12 --out "$scratch/orbix2.png"
"$snapshot" orbix3 --seconds 20 --out "$scratch/orbix3.png"
for program in orbix2 orbix3; do
  mkdir -p "$program/share/icons"
  for size in "${sizes[@]}"; do
    # No time stamps or other metadata, so the files only change with the picture.
    convert "$scratch/$program.png" -filter Lanczos -resize "${size}x${size}" -strip \
      -define png:exclude-chunks=date,time "$program/share/icons/$program-$size.png"
  done
  echo "$program: ${sizes[*]} pixels in $program/share/icons"
done
