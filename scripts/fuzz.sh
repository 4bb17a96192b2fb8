#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
# The long fuzz run: builds the libFuzzer targets with Clang (AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs each for a number of executions,
# spread over parallel jobs, starting from its committed corpus.
#
#   bash scripts/fuzz.sh [executions-per-target] [jobs]
#
# Defaults: ten million executions per target, one job per core but one.
# JOBS in the environment sets the build's parallel jobs (default: one per
# core) and, when the second argument is not given, the fuzz jobs (one
# fewer). New inputs go to build-fuzz-run/corpus/<target> (the committed corpus is only
# read); crashes, leaks and timeouts are written to build-fuzz-run/findings/
# and end the run with a non-zero exit code. Prints the executions, the
# throughput and the peak memory of each target at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
executions=${1:-10000000}
jobs=${JOBS:-$(nproc)}
workers=${2:-$((jobs > 1 ? jobs - 1 : 1))}
out=build-fuzz-run

# Clang with its sanitizer runtime and symbolizer: the packages of the same
# (default) Clang version, not pinned to one.
scripts/deps.sh clang libclang-rt-dev llvm
CC=clang CXX=clang++ cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZYN_FUZZ=ON -DZYN_TESTS=OFF -DZYN_BENCH=OFF -DZYN_SANITIZE=OFF \
  -DZYN_WITH_QT=OFF >/dev/null
cmake --build "$out" --target fuzz_targets -j"$jobs"

status=0
# The raster target runs once on the CPU's best sprite walks and once on each
# set (raster:<walks>, ZYN_RASTER_ISA); a set this build or CPU lacks is
# skipped, saying so.
for run in picture raster raster:portable raster:avx2 raster:avx512 kit form formwrite; do
  target=${run%%:*} walks=${run#"$target"} walks=${walks#:} name=${run/:/_}
  corpus=$out/corpus/$target logs=$out/logs/$name findings=$out/findings/$name
  echo "== fuzz_$target${walks:+ on the $walks sprite walks}: $executions executions in $workers jobs"
  if [ -n "$walks" ]; then
    probe=$(ZYN_RASTER_ISA=$walks "$out/fuzz/fuzz_$target" -runs=0 2>&1 || true)
    case $probe in *"no such sprite walks"*)
      echo "fuzz_$name: skipped, this build or CPU has no $walks sprite walks"
      continue ;;
    esac
  fi
  rm -rf "$logs"
  mkdir -p "$corpus" "$logs" "$findings"
  start=$(date +%s)
  # Each job runs its share; -workers runs them all at once.
  (cd "$logs" && env ${walks:+ZYN_RASTER_ISA=$walks} "../../fuzz/fuzz_$target" -jobs="$workers" -workers="$workers" \
    -runs=$(((executions + workers - 1) / workers)) -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="../../findings/$name/" "../../corpus/$target" "../../../fuzz/corpus/$target" \
    >/dev/null 2>&1) || status=1
  seconds=$(($(date +%s) - start))
  total=$(cat "$logs"/fuzz-*.log | awk '/^stat::number_of_executed_units:/ {s += $2} END {print s + 0}')
  peak=$(cat "$logs"/fuzz-*.log | awk '/^stat::peak_rss_mb:/ {if ($2 > m) m = $2} END {print m + 0}')
  found=$(find "$findings" -type f | wc -l)
  echo "fuzz_$name: $total executions in $seconds s ($((total / (seconds > 0 ? seconds : 1))) a second)," \
       "peak RSS $peak MB per job, corpus $(find "$corpus" -type f | wc -l) inputs, findings $found"
  [ "$found" -eq 0 ] || status=1
done
exit $status
