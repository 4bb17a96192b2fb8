#!/bin/sh
# Smoke test of a real program under Xvfb: it starts, its window shows a scene
# that is not blank, and closing the window ends it with exit code 0.
#
#   xvfb_smoke.sh PROGRAM CLOSE_WINDOW TITLE SHOT.png
#
# CLOSE_WINDOW is the helper that sends the window the close request a window
# manager would send. Exit code 77 (skipped) when xvfb-run, xdotool or
# ImageMagick is missing.
set -u
program=$1 closer=$2 title=$3 shot=$4

for tool in xvfb-run xdotool import convert; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is missing"
    exit 77
  fi
done

if [ -z "${ZYN_SMOKE_INSIDE:-}" ]; then
  # A private runtime directory keeps the program away from the user's
  # session and sound daemons.
  runtime=$(mktemp -d)
  ZYN_SMOKE_INSIDE=1 XDG_RUNTIME_DIR=$runtime \
    xvfb-run -a -s "-screen 0 1024x768x24" sh "$0" "$@"
  rc=$?
  rm -rf "$runtime"
  exit $rc
fi

unset QT_QPA_PLATFORM QT_SCALE_FACTOR
# Under LeakSanitizer, leaks inside the system's libraries are not the program's.
LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/../lsan.supp"
export LSAN_OPTIONS
"$program" &
pid=$!
fail() {
  echo "FAIL: $*"
  kill "$pid" 2>/dev/null
  exit 1
}

window=$(timeout 20 xdotool search --sync --name "^$title\$" 2>/dev/null | head -n 1)
[ -n "$window" ] || fail "no window named $title"
sleep 2  # let the animation run for a while

import -window "$window" "$shot" || fail "no screenshot"
colours=$(convert "$shot" -format '%k' info:)
deviation=$(convert "$shot" -format '%[fx:standard_deviation]' info:)
echo "screenshot $shot: $colours colours, standard deviation $deviation"
[ "$colours" -ge 4 ] || fail "the window shows only $colours colours"
awk -v d="$deviation" 'BEGIN { exit !(d > 0.05) }' || fail "the window is almost uniform"

"$closer" "$window" || fail "could not ask the window to close"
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
