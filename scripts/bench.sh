#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
# Installs what the benchmarks need, builds them (Release, with the Qt host)
# and runs them all, writing the report to build-bench/bench/results/
# (results.md, scaling.svg and the raw JSON). With --update it also replaces
# the tracked bench/results.md and bench/scaling.svg (ZYN_BENCH_UPDATE=1 does
# the same). ZYN_BENCH_FILTER=REGEX runs only those benchmarks (bench/run.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
case ${1:-} in
  --update) export ZYN_BENCH_UPDATE=1 ;;
  "") ;;
  *) echo "usage: $0 [--update]" >&2; exit 2 ;;
esac
# JOBS in the environment sets the parallel build jobs (default: one per core).
jobs=${JOBS:-$(nproc)}

scripts/deps.sh libbenchmark-dev libpixman-1-dev libsdl2-dev python3
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZYN_WITH_QT=ON -DZYN_BENCH=ON -DZYN_TESTS=OFF \
  -DZYN_FUZZ=OFF -DZYN_SANITIZE=OFF >/dev/null
cmake --build build-bench --target bench -j"$jobs"
