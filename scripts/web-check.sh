#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
# Runs the README's web command as a user would: bash scripts/web.sh PORT. It
# passes when the script has built both pages and its server gives each page
# with its .js and .wasm; then the server is ended.
# Usage: scripts/web-check.sh [port, default 8765] [seconds to wait for the build, default 1200]
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8765}
limit=${2:-1200}
log=$(mktemp)
# A session of its own, so that the build and the server end as one.
setsid bash scripts/web.sh "$port" > "$log" 2>&1 < /dev/null &
session=$!
end() { kill -- -"$session" 2>/dev/null || true; wait "$session" 2>/dev/null || true; rm -f "$log"; }
trap end EXIT

fetch() {
  python3 - "$port" "$@" <<'PY'
import sys, urllib.request
port = sys.argv[1]
for name in sys.argv[2:]:
    with urllib.request.urlopen(f"http://127.0.0.1:{port}/{name}", timeout=5) as r:
        if r.status != 200 or not r.read():
            sys.exit(f"{name}: status {r.status}")
PY
}
for ((i = 0; i < limit * 2; i++)); do
  fetch orbix3.html 2> /dev/null && break
  if ! kill -0 "$session" 2>/dev/null; then
    cat "$log"
    echo "FAILED: bash scripts/web.sh ended before it served the pages" >&2
    exit 1
  fi
  sleep 0.5
done
if ! fetch orbix3.html orbix3.js orbix3.wasm orbix2.html orbix2.js orbix2.wasm; then
  cat "$log"
  echo "FAILED: bash scripts/web.sh did not serve both pages within $limit s" >&2
  exit 1
fi
echo "bash scripts/web.sh: both pages built and served at http://127.0.0.1:$port/"
