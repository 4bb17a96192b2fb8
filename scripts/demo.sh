#!/usr/bin/env bash
# Builds and runs a demo program in a window: ORBIX3 unless told otherwise.
# Usage: scripts/demo.sh [orbix3|orbix2]
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-orbix3}
case "$program" in orbix2|orbix3) ;; *) echo "usage: $0 [orbix3|orbix2]" >&2; exit 2 ;; esac

scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZYN_TESTS=OFF >/dev/null
cmake --build build --target "$program" -j"$(nproc)"
exec "build/$program/$program"
