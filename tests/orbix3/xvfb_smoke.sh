#!/bin/sh
# Smoke test of the real ORBIX3 program under Xvfb: it starts with its three
# sprites hidden, a click on "Super Nova" brings the red dot, a click on
# "Rocket" the rocket, and closing the window ends it with exit code 0.
#
#   xvfb_smoke.sh PROGRAM CLOSE_WINDOW SHOT_DIR
#
# CLOSE_WINDOW sends the window the close request a window manager would
# send. Exit code 77 (skipped) when xvfb-run, xdotool or ImageMagick is missing.
set -u
program=$1 closer=$2 shots=$3

for tool in xvfb-run xdotool import convert compare; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is missing"
    exit 77
  fi
done

if [ -z "${ZYN_SMOKE_INSIDE:-}" ]; then
  # A private runtime directory keeps the program away from the user's
  # session and sound daemons.
  runtime=$(mktemp -d)
  mkdir -p "$shots"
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

# Pixels of colour $2 in the screenshot $1, within the stage's area $3
# (WxH+X+Y in window coordinates; the stage lies at (8, 8), 400 by 400).
count() {
  convert "$1" -crop "$3" +repage -fill black +opaque "$2" -fill white -opaque "$2" \
    -format '%[fx:round(mean*w*h)]' info:
}
# A click on a button: its stored bounds are 89 by 33 at (left, 416) of the
# window's client area.
click() {
  xdotool mousemove --window "$window" $(($1 + 44)) 432 click 1 || fail "no click at $1"
}
shot() {
  import -window "$window" "$shots/$1.png" || fail "no screenshot $1"
}

window=$(timeout 20 xdotool search --sync --name '^Orbix3$' 2>/dev/null | head -n 1)
[ -n "$window" ] || fail "no window named Orbix3"
sleep 1
stage=400x400+8+8
lower_right=150x150+258+258

shot start
red=$(count "$shots/start.png" '#ff0000' $stage)
echo "start: $red red pixels on the stage"
[ "$red" -eq 0 ] || fail "red dot, rocket or supernova shown before any click"
[ "$(convert "$shots/start.png" -format '%k' info:)" -ge 4 ] || fail "the window is almost blank"

click 144  # "Super Nova"
sleep 1.5
shot supernova
red=$(count "$shots/supernova.png" '#ff0000' $stage)
echo "after Super Nova: $red red pixels on the stage"
[ "$red" -ge 20 ] || fail "no red dot after Super Nova"
changed=$(compare -metric AE "$shots/start.png" "$shots/supernova.png" null: 2>&1)
echo "start and after Super Nova differ in $changed pixels"

silver_before=$(count "$shots/supernova.png" '#c0c0c0' $lower_right)
click 240  # "Rocket"
sleep 1.5
shot rocket
silver=$(count "$shots/rocket.png" '#c0c0c0' $lower_right)
echo "lower right quarter: $silver_before light grey pixels before Rocket, $silver after"
[ "$silver" -ge $((silver_before + 30)) ] || fail "no rocket after Rocket"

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
