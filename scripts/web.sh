#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
# Builds ORBIX2 and ORBIX3 as web pages with Debian's emscripten (installed
# when missing) and serves them on this machine only:
#     bash scripts/web.sh [port]        # then open http://127.0.0.1:8000/orbix3.html
# The pages are in build-web/web (orbix2.html, orbix3.html, each with its .js
# and .wasm); ?loop=continuous in the address runs the passes back to back
# instead of once per display refresh. Ctrl+C stops the server.
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8000}
# JOBS in the environment sets the parallel build jobs (default: one per core).
jobs=${JOBS:-$(nproc)}
scripts/deps.sh emscripten python3
emcmake cmake -S . -B build-web -DZYN_TESTS=OFF
cmake --build build-web -j"$jobs"
echo "Serving build-web/web: http://127.0.0.1:$port/orbix3.html and http://127.0.0.1:$port/orbix2.html"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/web
