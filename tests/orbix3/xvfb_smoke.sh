#!/bin/sh
# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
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
# shellcheck source=../xvfb_common.sh
. "$(dirname "$0")/../xvfb_common.sh"

smoke_require xvfb-run xdotool import convert compare
mkdir -p "$shots"
smoke_in_xvfb "$@"
smoke_start "$program"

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
shot() { smoke_shot "$shots/$1.png"; }

smoke_window Orbix3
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

smoke_close_ends "$closer"
