#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
# The format check on a tree of its own: the project's .clang-format, a
# header of the project as clang-format lays it out, the same header
# misformatted, and files the check must leave alone (a fuzz input and a
# template named like C++).
#
# Usage: format_checks.sh SOURCE_DIR
set -euo pipefail
src=${1:?usage: $0 SOURCE_DIR}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
check() { FORMAT_ROOT=$scratch/tree bash "$src/scripts/format.sh" "$@" > "$scratch/out" 2>&1; }

tree=$scratch/tree
mkdir -p "$tree/good" "$tree/bad" "$tree/fuzz/corpus/form" "$tree/kit"
cp "$src/.clang-format" "$tree/"
clang-format --style=file:"$src/.clang-format" "$src/platform/include/desk/Types.h" > "$tree/good/Types.h"
# Misformatted: two-space indents, and the first brace of a body on a line of its own.
sed -E 's/^    /  /; 0,/\) \{$/s/\) \{$/)\n{/' "$tree/good/Types.h" > "$tree/bad/Types.h"
cmp -s "$tree/good/Types.h" "$tree/bad/Types.h" && fail "the misformatted copy is the same as the formatted one"
printf 'int  f( ){return 1 ;}\n' > "$tree/fuzz/corpus/form/input.cpp"
printf 'int  f( ){return 1 ;}\n' > "$tree/kit/Version.h.in"

# --check: fails, names the misformatted file and no other.
if check --check; then fail "--check passed a misformatted file"; fi
grep -qx 'differs from .clang-format: bad/Types.h' "$scratch/out" || fail "--check did not name bad/Types.h: $(cat "$scratch/out")"
[ "$(grep -c '^differs' "$scratch/out")" -eq 1 ] || fail "--check named other files: $(cat "$scratch/out")"

# --fix: the file as clang-format lays it out; then --check passes and a
# second --fix changes nothing.
check --fix || fail "--fix: $(cat "$scratch/out")"
cmp -s "$tree/good/Types.h" "$tree/bad/Types.h" || fail "--fix did not lay out bad/Types.h as clang-format does"
check --check || fail "--check failed after --fix: $(cat "$scratch/out")"
cp "$tree/bad/Types.h" "$scratch/once"
check || fail "the default (--fix) failed: $(cat "$scratch/out")"
cmp -s "$scratch/once" "$tree/bad/Types.h" || fail "a second --fix changed the file"
grep -qx 'int  f( ){return 1 ;}' "$tree/fuzz/corpus/form/input.cpp" || fail "--fix formatted a fuzz input"
grep -qx 'int  f( ){return 1 ;}' "$tree/kit/Version.h.in" || fail "--fix formatted a template"

# An unknown argument is a usage error, not a pass.
status=0
check --verify || status=$?
[ "$status" -eq 2 ] || fail "an unknown argument gave exit status $status, not 2"

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "format check: all cases passed"
