#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
# Formats every tracked C++ source and header with Debian's clang-format and
# the tree's .clang-format (installed when missing). Templates (*.in) and the
# fuzz corpora are not C++ sources and are left alone.
#   bash scripts/format.sh [--fix]   # format the files in place (the default)
#   bash scripts/format.sh --check   # list the files that differ; exit 1 if any
# FORMAT_ROOT names another tree to work on (the test of this script uses a
# copy); it must hold a .clang-format and, when it is not a Git work tree,
# its C++ files are found by name.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=fix
case "${1:---fix}" in
  --fix) ;;
  --check) mode=check ;;
  *) echo "usage: $0 [--fix|--check]" >&2; exit 2 ;;
esac
scripts/deps.sh clang-format
root=${FORMAT_ROOT:-$PWD}
cd "$root"
[ -f .clang-format ] || { echo "$0: no .clang-format in $root" >&2; exit 2; }

pattern='\.(c|cc|cpp|cxx|h|hh|hpp|hxx|inl)$'
if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  mapfile -t files < <(git ls-files | grep -E "$pattern" | grep -v '^fuzz/corpus/')
else
  mapfile -t files < <(find . -type f -not -path './build*' -not -path './fuzz/corpus/*' | sed 's|^\./||' |
                       grep -E "$pattern" | sort)
fi
[ ${#files[@]} -gt 0 ] || { echo "$0: no C++ files in $root" >&2; exit 2; }

if [ "$mode" = fix ]; then
  clang-format -i --style=file "${files[@]}"
  exit 0
fi

differ=0
for f in "${files[@]}"; do
  if ! clang-format --style=file "$f" | cmp -s - "$f"; then
    echo "differs from .clang-format: $f"
    differ=$((differ + 1))
  fi
done
if [ "$differ" -gt 0 ]; then
  echo "$differ of ${#files[@]} files differ from .clang-format: bash scripts/format.sh formats them" >&2
  exit 1
fi
echo "all ${#files[@]} C++ files follow .clang-format"
