#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
# The web pages' figures (bench/web/bench.py): builds the native replay
# (build-bench-web, Release) and the pages without and with -msimd128
# (build-bench-web-wasm, build-bench-web-simd), then measures in headless
# Chromium and writes build-bench-web/results.md; with ZYN_BENCH_UPDATE=1 it
# also replaces the tracked bench/web/results.md.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=${JOBS:-$(nproc)}
scripts/deps.sh libbenchmark-dev libpixman-1-dev libsdl2-dev python3 emscripten chromium chromium-driver \
  python3-selenium
cmake -S . -B build-bench-web -DCMAKE_BUILD_TYPE=Release -DZYN_WITH_QT=OFF -DZYN_BENCH=ON -DZYN_TESTS=OFF \
  -DZYN_FUZZ=OFF -DZYN_SANITIZE=OFF >/dev/null
cmake --build build-bench-web --target snapshot zyn_bench_replay -j"$jobs"
emcmake cmake -S . -B build-bench-web-wasm -DZYN_TESTS=ON -DZYN_WEB_SIMD=OFF >/dev/null
cmake --build build-bench-web-wasm -j"$jobs"
emcmake cmake -S . -B build-bench-web-simd -DZYN_TESTS=ON -DZYN_WEB_SIMD=ON >/dev/null
cmake --build build-bench-web-simd -j"$jobs"
{
  echo "# Web pages: frame time, size, pass rate"
  echo
  echo "Made by \`bash bench/web/run.sh\` on $(date -u +%Y-%m-%d), $(nproc) cores of" \
       "$(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), Chromium $(chromium --version 2>/dev/null | awk '{print $2}')," \
       "emscripten $(emcc --version | head -n1 | grep -oE '[0-9]+\.[0-9]+\.[0-9]+' | head -n1)."
  echo
  /usr/bin/python3 bench/web/bench.py --snapshot build-bench-web/tools/snapshot \
    --replay build-bench-web/bench/zyn_bench_replay --web build-bench-web-wasm --web-simd build-bench-web-simd
} > build-bench-web/results.md.new
mv build-bench-web/results.md.new build-bench-web/results.md
cat build-bench-web/results.md
if [ "${ZYN_BENCH_UPDATE:-0}" = 1 ]; then
  cp build-bench-web/results.md bench/web/results.md
  echo "Updated bench/web/results.md"
fi
