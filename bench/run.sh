#!/usr/bin/env bash
# Runs every benchmark and writes bench/results.md and bench/scaling.svg.
# The build's `bench` target calls it with:
#   ZYN_BENCH         the benchmark program (blits, frames, scaling, allocations)
#   ZYN_BENCH_WINDOW  the window harness, empty when the build has no Qt host
#   ZYN_BENCH_OUT     folder for the raw results (JSON)
#   ZYN_COMPILER      compiler name and version
#   PYTHON            the Python interpreter
set -euo pipefail
cd "$(dirname "$0")/.."
out=${ZYN_BENCH_OUT:?}
mkdir -p "$out"

echo "== Blits, frames, scaling, allocations"
# Repetitions in random order, so that a change of load on a shared machine
# falls on a benchmark and its floor alike.
"${ZYN_BENCH:?}" --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true \
  --benchmark_out="$out/bench.json" --benchmark_out_format=json

: >"$out/window.jsonl"
if [ -n "${ZYN_BENCH_WINDOW:-}" ] && command -v xvfb-run >/dev/null; then
  echo "== The real window under Xvfb"
  export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
  export QT_QPA_PLATFORM=xcb
  for round in 1 2 3; do
    for mode in empty orbix3 paused; do
      xvfb-run -a -s "-screen 0 1024x768x24" "$ZYN_BENCH_WINDOW" "$mode" 5 2>/dev/null | tee -a "$out/window.jsonl"
    done
  done
else
  echo "== No window harness (a build without the Qt host) or no xvfb-run: window figures left out"
fi

"${PYTHON:-python3}" bench/report.py --bench "$out/bench.json" --window "$out/window.jsonl" \
  --compiler "${ZYN_COMPILER:-unknown}" --out bench/results.md --plot bench/scaling.svg
echo "Wrote bench/results.md and bench/scaling.svg"
