#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
# Runs the benchmarks and writes the report, results.md and scaling.svg, into
# the folder of the raw results (the build folder). Only with
# ZYN_BENCH_UPDATE=1 (scripts/bench.sh --update) does it copy them over the
# tracked bench/results.md and bench/scaling.svg.
# The build's `bench` target calls it with:
#   ZYN_BENCH         the benchmark program (blits, frames, scaling, allocations)
#   ZYN_BENCH_WINDOW  the window harness, empty when the build has no Qt host
#   ZYN_BENCH_OUT     folder for the raw results (JSON)
#   ZYN_COMPILER      compiler name and version
#   PYTHON            the Python interpreter
# ZYN_BENCH_REPETITIONS (default 5) sets the repetitions of each benchmark;
# ZYN_BENCH_WINDOW_CPU the CPU that the window runs on one CPU share with
# their X server (default: the last one);
# ZYN_BENCH_FILTER (a --benchmark_filter regular expression) makes a partial
# run: only those benchmarks, no window harness, and never an update.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${ZYN_BENCH_OUT:?}
filter=${ZYN_BENCH_FILTER:-}
update=${ZYN_BENCH_UPDATE:-0}
if [ "$update" = 1 ] && [ -n "$filter" ]; then
  echo "ZYN_BENCH_UPDATE=1 needs a full run: the tracked results are not written from ZYN_BENCH_FILTER=$filter" >&2
  exit 2
fi
mkdir -p "$out"

echo "== Blits, frames, scaling, allocations"
# Repetitions in random order, so that a change of load on a shared machine
# falls on a benchmark and its floor alike.
repetitions=${ZYN_BENCH_REPETITIONS:-5}
"${ZYN_BENCH:?}" --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true ${filter:+--benchmark_filter="$filter"} \
  --benchmark_out="$out/bench.json" --benchmark_out_format=json

: >"$out/window.jsonl"
if [ -n "$filter" ]; then
  echo "== A partial run (ZYN_BENCH_FILTER): window figures left out"
elif [ -n "${ZYN_BENCH_WINDOW:-}" ] && command -v Xvfb >/dev/null; then
  echo "== The real window under Xvfb"
  export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
  export QT_QPA_PLATFORM=xcb
  # One X server per run, started here so that its CPU time can be read
  # (ZYN_XSERVER_PID); the harness prints one JSON line.
  # With $pin set, the X server runs under it as the program does.
  window() {
    local display=:$((90 + RANDOM % 400))
    ${pin:-} Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    local xpid=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
    DISPLAY=$display ZYN_XSERVER_PID=$xpid "$@" 2>/dev/null | tee -a "$out/window.jsonl" || true
    kill "$xpid"
    wait "$xpid" 2>/dev/null || true
  }
  for round in 1 2 3 4 5; do
    # The default loop, recording the stage's paints, and the two bare Qt
    # programs painting the regions last recorded (the fair peer also spending
    # the headless frame's time of those passes on each of its own), one after
    # the other, the kit first in odd rounds and last in even ones.
    if [ $((round % 2)) -eq 1 ] || [ ! -s "$out/regions.txt" ]; then
      window env -u ZYN_FRAME_PACING "$ZYN_BENCH_WINDOW" orbix3 5 "$out/regions.txt"
      window "$ZYN_BENCH_WINDOW" fair 5 "$out/regions.txt"
      window "$ZYN_BENCH_WINDOW" bare 5 "$out/regions.txt"
    else
      window "$ZYN_BENCH_WINDOW" bare 5 "$out/regions.txt"
      window "$ZYN_BENCH_WINDOW" fair 5 "$out/regions.txt"
      window env -u ZYN_FRAME_PACING "$ZYN_BENCH_WINDOW" orbix3 5 "$out/regions.txt"
    fi
    window env -u ZYN_FRAME_PACING "$ZYN_BENCH_WINDOW" empty 5
    window env -u ZYN_FRAME_PACING "$ZYN_BENCH_WINDOW" hidden 5
    window env -u ZYN_FRAME_PACING "$ZYN_BENCH_WINDOW" paused 5
    window env ZYN_FRAME_PACING=display "$ZYN_BENCH_WINDOW" orbix3 10
    window env ZYN_FRAME_PACING=display "$ZYN_BENCH_WINDOW" hidden 5
    # The same three with the program and the X server on one CPU
    # (ZYN_BENCH_WINDOW_CPU, the last one by default): no wake-up crosses
    # CPUs, so the pass rate follows the CPU time that each pass costs, the
    # host's own included, and moves far less from run to run.
    if command -v taskset >/dev/null; then
      cpu=${ZYN_BENCH_WINDOW_CPU:-$(($(nproc) - 1))}
      export ZYN_BENCH_PLACEMENT=one-cpu
      pin="taskset -c $cpu"
      one=$out/regions-one-cpu.txt
      if [ $((round % 2)) -eq 1 ] || [ ! -s "$one" ]; then
        window $pin env -u ZYN_FRAME_PACING "$ZYN_BENCH_WINDOW" orbix3 5 "$one"
        window $pin "$ZYN_BENCH_WINDOW" fair 5 "$one"
        window $pin "$ZYN_BENCH_WINDOW" bare 5 "$one"
      else
        window $pin "$ZYN_BENCH_WINDOW" bare 5 "$one"
        window $pin "$ZYN_BENCH_WINDOW" fair 5 "$one"
        window $pin env -u ZYN_FRAME_PACING "$ZYN_BENCH_WINDOW" orbix3 5 "$one"
      fi
      unset ZYN_BENCH_PLACEMENT pin
    fi
  done
  rm -f "$out/regions.txt" "$out/regions-one-cpu.txt"
else
  echo "== No window harness (a build without the Qt host) or no Xvfb: window figures left out"
fi

"${PYTHON:-python3}" bench/report.py --bench "$out/bench.json" --window "$out/window.jsonl" \
  --compiler "${ZYN_COMPILER:-unknown}" --repetitions "$repetitions" --out "$out/results.md" --plot "$out/scaling.svg"
echo "Wrote $out/results.md and $out/scaling.svg"
if [ "$update" = 1 ]; then
  cp "$out/results.md" bench/results.md
  cp "$out/scaling.svg" bench/scaling.svg
  echo "Updated bench/results.md and bench/scaling.svg"
fi
