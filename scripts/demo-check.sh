#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
# Runs the README's demo command on a virtual display, as a user without one
# would: xvfb-run -a bash scripts/demo.sh. It passes when the script has built
# ORBIX3 and the program is still running a few seconds after it started;
# then the whole run is ended.
# Usage: scripts/demo-check.sh [seconds to wait for the build, default 1200]
set -euo pipefail
cd "$(dirname "$0")/.."
limit=${1:-1200}
log=$(mktemp)
# A session of its own, so that the run (xvfb-run, Xvfb, the program) can be
# ended as one.
setsid xvfb-run -a bash scripts/demo.sh > "$log" 2>&1 < /dev/null &
session=$!
end() { kill -- -"$session" 2>/dev/null || true; wait "$session" 2>/dev/null || true; rm -f "$log"; }
trap end EXIT

running() { pgrep -s "$session" -x orbix3 > /dev/null; }
for ((i = 0; i < limit * 2; i++)); do
  running && break
  if ! kill -0 "$session" 2>/dev/null; then
    cat "$log"
    echo "FAILED: xvfb-run -a bash scripts/demo.sh ended before ORBIX3 ran" >&2
    exit 1
  fi
  sleep 0.5
done
running || { cat "$log"; echo "FAILED: ORBIX3 did not start within $limit s" >&2; exit 1; }
sleep 5
if ! running; then
  cat "$log"
  echo "FAILED: ORBIX3 ended within 5 s of its start" >&2
  exit 1
fi
echo "xvfb-run -a bash scripts/demo.sh: ORBIX3 built and running on a virtual display"
