#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
# The full test command: installs what is missing, checks that every C++ file
# follows .clang-format (scripts/format.sh --check), then builds and runs every
# test in a normal build and again under AddressSanitizer and
# UndefinedBehaviorSanitizer, runs a bounded slice of every fuzz target and
# builds the API reference. Each build has its own folder (build-test,
# build-test-asan, build-test-fuzz, build-test-docs) and is configured with
# every option it depends on, so nothing left in a cache by another command
# changes what is built.
#
# Then builds the web pages with emscripten (build-test-web) and tests them in
# headless Chromium against the headless host.
#
# Closes with "Summary: N passed, M failed" over the tests of both runs and
# the web pages' cases, the format check, the fuzz slice, the API reference,
# the package check, the demo on a virtual display and the served web pages
# counting as one more each; a step that cannot build counts as a failure. Exits non-zero when anything failed.
set -euo pipefail
cd "$(dirname "$0")/.."
# JOBS in the environment sets the parallel build and test jobs (default: one per core).
jobs=${JOBS:-$(nproc)}

# Clang with its sanitizer runtime and symbolizer: the packages of the same
# (default) Clang version, not pinned to one; Doxygen and Graphviz for the
# API reference. The web stage: Debian's emscripten, Chromium with its
# WebDriver, and Selenium's Python bindings; clang-format for the format check.
scripts/deps.sh clang-format clang libclang-rt-dev llvm doxygen graphviz emscripten chromium chromium-driver python3-selenium

scratch=$(mktemp -d)
runtime_made=
cleanup() {
  rm -rf "$scratch"
  [ -z "$runtime_made" ] || rm -rf "$runtime_made"
}
trap cleanup EXIT

# Tests that show windows use Qt's offscreen platform or their own Xvfb; a
# runtime directory of their own keeps them away from a session's daemons.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  runtime_made=$(mktemp -d)
  export XDG_RUNTIME_DIR=$runtime_made
fi
unset QT_SCALE_FACTOR

passed=0 failed=0 failures=()
elapsed() { echo "($((SECONDS - $1)) s)"; }

# count_ctest LABEL: adds the counts of the ctest log in $scratch/ctest.log;
# a run that ended without counting (no tests, a crash of ctest) is a failure.
count_ctest() {
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$scratch/ctest.log" | tail -n 1 || true)
  if [ -z "$line" ]; then
    failed=$((failed + 1))
    failures+=("$1: ctest ran no tests")
    return
  fi
  local f total
  f=$(sed -E 's/.*tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  total=$(sed -E 's/.*failed out of ([0-9]+).*/\1/' <<<"$line")
  passed=$((passed + total - f))
  failed=$((failed + f))
  [ "$f" -eq 0 ] || failures+=("$1: $f of $total tests")
}

# build_and_test LABEL DIR ctest-environment... -- cmake-options...
build_and_test() {
  local label=$1 dir=$2 start=$SECONDS
  shift 2
  local env=()
  while [ "$1" != "--" ]; do env+=("$1"); shift; done
  shift
  echo "== Build and test: $label"
  if ! { cmake -S . -B "$dir" -DZYN_WITH_QT=ON -DZYN_TESTS=ON -DZYN_BENCH=OFF -DZYN_FUZZ=OFF -DZYN_DOCS=OFF \
           -DZYN_WERROR=ON "$@" &&
         cmake --build "$dir" -j"$jobs"; }; then
    failed=$((failed + 1))
    failures+=("$label: build")
    echo "== $label: build failed $(elapsed "$start")"
    return
  fi
  env "${env[@]}" ctest --test-dir "$dir" --output-on-failure --no-tests=error -j"$jobs" 2>&1 |
    tee "$scratch/ctest.log" || true
  count_ctest "$label"
  echo "== $label: done $(elapsed "$start")"
}

# step LABEL FAILURE COMMAND...: runs COMMAND as one counted test; when it
# fails, FAILURE is listed at the end.
step() {
  local label=$1 failure=$2 start=$SECONDS
  shift 2
  echo "== $label"
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    failures+=("$failure")
  fi
  echo "== $label: done $(elapsed "$start")"
}

fuzz_slice() {
  CC=clang CXX=clang++ cmake -S . -B build-test-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZYN_FUZZ=ON \
    -DZYN_TESTS=OFF -DZYN_WITH_QT=OFF -DZYN_BENCH=OFF -DZYN_SANITIZE=OFF -DZYN_DOCS=OFF -DZYN_WERROR=ON &&
    cmake --build build-test-fuzz --target fuzz_smoke -j"$jobs"
}

api_reference() {
  cmake -S . -B build-test-docs -DZYN_DOCS=ON -DZYN_PROGRAMS=OFF -DZYN_TESTS=OFF -DZYN_EXAMPLES=OFF \
    -DZYN_WITH_QT=OFF -DZYN_BENCH=OFF -DZYN_FUZZ=OFF -DZYN_SANITIZE=OFF > /dev/null &&
    cmake --build build-test-docs --target docs
}

# The web pages in Chromium: built with emscripten, each scenario compared
# pixel for pixel and sound for sound with the headless host's run of the
# normal build's snapshot tool; each case of tests/web/run.py counts.
web_pages() {
  local start=$SECONDS line p f
  echo "== Web pages (emscripten, Chromium)"
  if ! { emcmake cmake -S . -B build-test-web -DZYN_TESTS=ON -DZYN_WERROR=ON &&
         cmake --build build-test-web -j"$jobs"; }; then
    failed=$((failed + 1))
    failures+=("web pages: build")
  else
    /usr/bin/python3 tests/web/run.py --pages build-test-web/web-test --snapshot build-test/tools/snapshot 2>&1 |
      tee "$scratch/web.log" || true
    line=$(grep -E '^web tests: [0-9]+ passed, [0-9]+ failed' "$scratch/web.log" | tail -n 1 || true)
    if [ -z "$line" ]; then
      failed=$((failed + 1))
      failures+=("web pages: the browser tests did not finish")
    else
      p=$(sed -E 's/^web tests: ([0-9]+) passed.*/\1/' <<<"$line")
      f=$(sed -E 's/.* ([0-9]+) failed.*/\1/' <<<"$line")
      passed=$((passed + p))
      failed=$((failed + f))
      [ "$f" -eq 0 ] || failures+=("web pages: $f of $((p + f)) cases")
    fi
  fi
  echo "== web pages: done $(elapsed "$start")"
}

# The layout first, so that a misformatted file is named before the builds.
step "Format check: bash scripts/format.sh --check" \
  "format check: bash scripts/format.sh formats the files named above" bash scripts/format.sh --check

build_and_test "RelWithDebInfo" build-test -- -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZYN_SANITIZE=OFF

build_and_test "AddressSanitizer and UndefinedBehaviorSanitizer" build-test-asan \
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp" -- \
  -DCMAKE_BUILD_TYPE=Debug -DZYN_SANITIZE=ON

step "Fuzz targets (Clang, libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer): each over its committed corpus, then a fixed number of runs" \
  "fuzz slice" fuzz_slice

# The API reference: Doxygen over every public header, where any warning (an
# undocumented public name, a broken reference) is an error.
step "API reference (Doxygen, warnings are errors)" "API reference" api_reference

web_pages

# The kit as a library: installed to a prefix, with the example program and a
# consumer of its own built against it on their own, as a subdirectory, through
# FetchContent and pkg-config, and the Debian packages (installed and built
# against as well in the clean room, whose root is thrown away afterwards).
package_args=()
if [ "${ZYN_CLEAN_ROOM:-}" = 1 ] && [ "$(id -u)" -eq 0 ]; then package_args+=(--deb); fi
step "Package check" "package check" bash scripts/package-check.sh "${package_args[@]}"

# The README's demo command on a virtual display: ORBIX3 built and running.
step "Demo: xvfb-run -a bash scripts/demo.sh" "demo" bash scripts/demo-check.sh

# The README's web command: both pages built and served on this machine.
step "Web pages served: bash scripts/web.sh" "web.sh" env JOBS="$jobs" bash scripts/web-check.sh

for f in "${failures[@]}"; do echo "FAILED: $f"; done
echo "Summary: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
