#!/bin/sh
# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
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
# shellcheck source=../xvfb_common.sh
. "$(dirname "$0")/../xvfb_common.sh"

smoke_require xvfb-run xdotool import convert
smoke_in_xvfb "$@"
smoke_start "$program"
smoke_window "$title"
sleep 2  # let the animation run for a while

smoke_shot "$shot"
colours=$(convert "$shot" -format '%k' info:)
deviation=$(convert "$shot" -format '%[fx:standard_deviation]' info:)
echo "screenshot $shot: $colours colours, standard deviation $deviation"
[ "$colours" -ge 4 ] || fail "the window shows only $colours colours"
awk -v d="$deviation" 'BEGIN { exit !(d > 0.05) }' || fail "the window is almost uniform"

smoke_close_ends "$closer"
