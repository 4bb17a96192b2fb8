#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
# Builds and runs a demo program in a window: ORBIX3 unless told otherwise.
# Usage: scripts/demo.sh [orbix3|orbix2]
# Builds in build-demo (Release, with the Qt host, no tests). Needs a display:
# a desktop session, DISPLAY set to an X server, or xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-orbix3}
# JOBS in the environment sets the parallel build jobs (default: one per core).
jobs=${JOBS:-$(nproc)}
case "$program" in orbix2|orbix3) ;; *) echo "usage: $0 [orbix3|orbix2]" >&2; exit 2 ;; esac

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  {
    echo "$0: no display to open a window on (DISPLAY is not set): run it in a desktop session," \
         "set DISPLAY to a running X server, or run it on a virtual display:"
    echo "  xvfb-run -a bash $0${*:+ $*}"
    echo "(xvfb-run comes with the Debian package xvfb: sudo apt-get install xvfb xauth)"
  } >&2
  exit 1
fi

scripts/deps.sh
cmake -S . -B build-demo -DCMAKE_BUILD_TYPE=Release -DZYN_WITH_QT=ON -DZYN_TESTS=OFF -DZYN_BENCH=OFF \
  -DZYN_FUZZ=OFF -DZYN_SANITIZE=OFF >/dev/null
cmake --build build-demo --target "$program" -j"$jobs"
exec "build-demo/$program/$program"
