#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: once in a
# normal build and once under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
summary=$(mktemp)

scripts/deps.sh clang libclang-rt-14-dev

# Tests that show windows use Qt's offscreen platform or their own Xvfb.
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
unset QT_SCALE_FACTOR

echo "== Build and test (RelWithDebInfo)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs" | tee -a "$summary"

echo "== Build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZYN_SANITIZE=ON
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp \
  ctest --test-dir build-asan --output-on-failure -j"$jobs" -LE no-sanitize | tee -a "$summary"

echo "== Fuzz targets (Clang, libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer):" \
     "each over its committed corpus, then a fixed number of runs"
CC=clang CXX=clang++ cmake -S . -B build-fuzz-smoke -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZYN_FUZZ=ON \
  -DZYN_TESTS=OFF -DZYN_WITH_QT=OFF
cmake --build build-fuzz-smoke --target fuzz_smoke -j"$jobs"

# One closing line over both test runs (the fuzz slice fails the script on a finding).
awk '/tests passed, [0-9]+ tests failed out of/ {failed += $4; total += $NF}
     END {printf "Summary: %d passed, %d failed\n", total - failed, failed}' "$summary"
rm -f "$summary"
