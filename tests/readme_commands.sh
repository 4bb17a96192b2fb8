#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
# Checks that every shell command README.md prints is run somewhere: each one
# must be in tests/readme-commands.txt, followed by the files that run it and
# a piece of each file's text that does; every such file must still hold its
# piece, and every listed command must still be in the README.
# The commands are the lines of the README's ```sh blocks (continued lines
# joined) and its inline code that starts with a command.
# Usage: tests/readme_commands.sh [PROJECT-FOLDER]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
readme=$root/README.md
list=$root/tests/readme-commands.txt

mapfile -t commands < <(
  awk '
    /^```sh/ { keep = 1; next }
    /^```/ { keep = 0 }
    keep {
      line = line $0
      if (line ~ /\\$/) { sub(/\\$/, "", line); next }
      sub(/[ \t]+#.*$/, "", line)
      if (line ~ /[^ \t]/) print line
      line = ""
    }' "$readme"
  grep -o '`[^`]*`' "$readme" | tr -d '`' |
    grep -E '^(bash|cmake|cpack|ctest|xvfb-run|c\+\+|sudo|build/)[^ ]* |^[A-Z_]+=[^ ]+ (bash|build/)' || true
)
[ ${#commands[@]} -gt 0 ] || { echo "no commands found in $readme" >&2; exit 1; }

# The list: a command at the start of a line, its places indented below it.
declare -A places=()
current=
while IFS= read -r line; do
  case $line in
    '#'*|'') continue ;;
    ' '*|$'\t'*) [ -n "$current" ] || { echo "a place before any command: $line" >&2; exit 1; }
                 places[$current]+="${line#"${line%%[![:space:]]*}"}"$'\n' ;;
    *) current=$line; places[$current]+="" ;;
  esac
done < "$list"

failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
declare -A seen=()
for command in "${commands[@]}"; do
  seen[$command]=1
  if [ -z "${places[$command]+set}" ]; then
    fail "README command not in tests/readme-commands.txt: $command"
    continue
  fi
  [ -n "${places[$command]}" ] || fail "no place runs: $command"
  while IFS= read -r place; do
    [ -n "$place" ] || continue
    file=${place%%: *}
    text=${place#*: }
    if [ ! -f "$root/$file" ]; then
      fail "$file (for '$command') does not exist"
    elif ! grep -qF -- "$text" "$root/$file"; then
      fail "$file no longer holds '$text' (for '$command')"
    else
      echo "ok: $command  <-  $file"
    fi
  done <<< "${places[$command]}"
done
for command in "${!places[@]}"; do
  [ -n "${seen[$command]+set}" ] || fail "tests/readme-commands.txt lists a command the README no longer prints: $command"
done
echo "${#commands[@]} README commands, $failures failures"
[ $failures = 0 ]
