#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
# Makes the Debian packages (docs/PACKAGING.md): configures a build folder
# the way a Debian package build does (prefix /usr, so that the libraries go
# to /usr/lib/<multiarch>; Debian's compiler and linker flags with every
# hardening option; no tests), builds it and runs cpack -G DEB there.
#
#   bash scripts/debs.sh [BUILD_DIR]      the packages end up in BUILD_DIR (build-deb)
#
# ZYN_DOCS=ON in the environment adds the -doc package (the docs target's API
# reference). Prints the paths of the packages it made, one a line, last.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build-deb}")
jobs=${JOBS:-$(nproc)}
docs=${ZYN_DOCS:-OFF}

# dpkg-shlibdeps and dpkg-buildflags (dpkg-dev); CPack's DEB generator reads
# the binaries' types with file; the API reference needs Doxygen and Graphviz.
extras=(dpkg-dev file)
[ "$docs" != ON ] || extras+=(doxygen graphviz)
scripts/deps.sh "${extras[@]}"

export DEB_BUILD_MAINT_OPTIONS=${DEB_BUILD_MAINT_OPTIONS:-hardening=+all}
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CXXFLAGS LDFLAGS

mkdir -p "$build"
log=$build/debs.log
# Build type None: only the flags above, as Debian's CMake builds use.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr -DZYN_SHARED=ON -DZYN_WITH_QT=ON \
  -DZYN_PROGRAMS=ON -DZYN_TESTS=OFF -DZYN_EXAMPLES=OFF -DZYN_BENCH=OFF -DZYN_FUZZ=OFF -DZYN_SANITIZE=OFF \
  -DZYN_INSTALL=ON -DZYN_DOCS="$docs" > "$log" || { cat "$log"; exit 1; }
cmake --build "$build" -j"$jobs" >> "$log" || { tail -n 50 "$log"; exit 1; }
if [ "$docs" = ON ]; then
  if cmake --build "$build" --target help | grep -qx '\.\.\. docs'; then
    cmake --build "$build" --target docs >> "$log" || { tail -n 50 "$log"; exit 1; }
  else
    echo "debs.sh: this tree has no docs target, so no -doc package" >&2
  fi
fi
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >> "$log") || { tail -n 50 "$log"; exit 1; }
ls "$build"/*.deb
