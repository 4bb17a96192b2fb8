#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
# The form files' real-number text as emscripten compiles it, run under
# Node.js against doubles whose text the native library's std::to_chars wrote
# (COUNT of them, a million unless told). Needs emscripten and Node.js.
#   tests/platform/shortest_real_web.sh [FOLDER]   (default build-shortest-real-web)
set -euo pipefail
cd "$(dirname "$0")/../.."
dir=${1:-build-shortest-real-web}
count=${COUNT:-1000000}
mkdir -p "$dir"
# Debian's emscripten finds its Node.js modules there when another Node.js
# comes first on the PATH.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
sources=(tests/platform/ShortestRealCheck.cpp platform/src/ShortestReal.cpp)
flags=(-std=c++20 -O2 -Iplatform/src)
"${CXX:-c++}" "${flags[@]}" "${sources[@]}" -o "$dir/shortest_real_check"
em++ "${flags[@]}" -fwasm-exceptions -sSINGLE_FILE=1 -sENVIRONMENT=node -sNODERAWFS=1 "${sources[@]}" \
  -o "$dir/shortest_real_check.js"
"$dir/shortest_real_check" --write "$count" >"$dir/reals.txt"
node "$dir/shortest_real_check.js" "$dir/reals.txt"
