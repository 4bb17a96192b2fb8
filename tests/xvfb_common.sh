# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
# Shared steps of the smoke tests that run a real program under Xvfb. Sourced
# by a script one folder below tests/ (its own path is $0), which calls:
#
#   smoke_require TOOL...        exit 77 (skipped) when a tool is missing
#   smoke_in_xvfb "$@"           outside Xvfb: runs the script again inside one
#                                and exits with its code; inside: returns
#   smoke_start PROGRAM          starts the program in the background ($pid)
#   fail MESSAGE                 reports, ends the program, exit 1
#   smoke_window TITLE           waits for the window of exactly that title ($window)
#   smoke_shot FILE              screenshot of the window
#   smoke_close_ends CLOSE_WINDOW
#                                asks the window to close, as a window manager
#                                would; the program must then end by itself
#                                with exit code 0

smoke_require() {
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "skipped: $tool is missing"
      exit 77
    fi
  done
}

smoke_in_xvfb() {
  [ -z "${ZYN_SMOKE_INSIDE:-}" ] || return 0
  # A private runtime directory keeps the program away from the user's
  # session and sound daemons.
  runtime=$(mktemp -d)
  ZYN_SMOKE_INSIDE=1 XDG_RUNTIME_DIR=$runtime \
    xvfb-run -a -s "-screen 0 1024x768x24" sh "$0" "$@"
  rc=$?
  rm -rf "$runtime"
  exit $rc
}

smoke_start() {
  unset QT_QPA_PLATFORM QT_SCALE_FACTOR
  # Under LeakSanitizer, leaks inside the system's libraries are not the program's.
  LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/../lsan.supp"
  export LSAN_OPTIONS
  "$1" &
  pid=$!
}

fail() {
  echo "FAIL: $*"
  kill "$pid" 2>/dev/null
  exit 1
}

smoke_window() {
  window=$(timeout 20 xdotool search --sync --name "^$1\$" 2>/dev/null | head -n 1)
  [ -n "$window" ] || fail "no window named $1"
}

smoke_shot() {
  import -window "$window" "$1" || fail "no screenshot $1"
}

smoke_close_ends() {
  "$1" "$window" || fail "could not ask the window to close"
  i=0
  while kill -0 "$pid" 2>/dev/null; do
    i=$((i + 1))
    [ $i -le 100 ] || fail "the program did not end after its window was closed"
    sleep 0.1
  done
  wait "$pid"
  rc=$?
  [ $rc -eq 0 ] || { echo "FAIL: exit code $rc"; exit 1; }
  echo "ok: exit code 0"
}
