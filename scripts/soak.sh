#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
# The long soak of ORBIX3 on the headless host: 48 simulated hours from noon
# across two midnights, once with the host's clock and once with a time of
# day that falls back to 0 at midnight, a million random button clicks and
# random drags in each, every frame checked. Built with LeakSanitizer, so that
# a leak fails the run at its end.
#
#   bash scripts/soak.sh [hours] [clicks] [seed]
#
# Prints the figures of each run (frames, clicks, presses, moves, midnights,
# live heap after the first minutes and later, peak RSS).
set -euo pipefail
cd "$(dirname "$0")/.."
hours=${1:-48}
clicks=${2:-1000000}
seed=${3:-1}
out=build-soak-run
# JOBS in the environment sets the parallel build jobs (default: one per core).
jobs=${JOBS:-$(nproc)}

scripts/deps.sh
cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZYN_WITH_QT=OFF -DZYN_TESTS=ON -DZYN_BENCH=OFF \
  -DZYN_FUZZ=OFF -DZYN_SANITIZE=OFF \
  -DCMAKE_CXX_FLAGS=-fsanitize=leak -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=leak >/dev/null
cmake --build "$out" --target orbix3_soak -j"$jobs"
echo "== ORBIX3 soak: $hours simulated hours, $clicks clicks, seed $seed"
ZYN_SOAK_HOURS=$hours ZYN_SOAK_CLICKS=$clicks ZYN_SOAK_SEED=$seed \
  "$out/tests/soak/orbix3_soak" --gtest_brief=1
