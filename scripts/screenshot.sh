#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes docs/screenshot.png and docs/screenshot-grown.png: the built window
# with a picture loaded and a layout chosen, at its first size and grown,
# under a real X server (Xvfb), printing to an ink-tank queue of the private
# test CUPS server; the picture drawn by ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
exe=build/src/app/quillon
[ -x "$exe" ] || scripts/build.sh
work=$(mktemp -d)
cups=$(mktemp -d /tmp/quillon-shot-cups.XXXXXX)
trap 'kill "${app:-}" "${xvfb:-}" 2>/dev/null || true; scripts/cups-test-server.sh stop "$cups"; rm -rf "$work" "$cups"' EXIT
export CUPS_SERVER
CUPS_SERVER=$(scripts/cups-test-server.sh start "$cups")
lpadmin -d quillon-epson 2>/dev/null

convert -size 900x900 gradient:'#f4c27a-#c0562f' \
    -fill '#fff6e8' -draw 'circle 450,380 450,200' \
    -fill '#5a2a17' -draw 'rectangle 250,620 650,900' \
    -fill '#3b1d10' -draw 'circle 390,360 390,340' -draw 'circle 510,360 510,340' \
    -stroke '#3b1d10' -strokewidth 10 -fill none -draw 'arc 380,400 520,480 20,160' \
    "$work/retrato.jpg"

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1400x1000x24 >/dev/null 2>&1 & xvfb=$!
sleep 1
# A settings folder of its own: the window opens at the form's size, not
# at the size this machine's user left it.
export XDG_CONFIG_HOME="$work/config"
DISPLAY=$display "$exe" "$work/retrato.jpg" & app=$!
sleep 2
window=$(DISPLAY=$display xdotool search --sync --name '^Quillon' | head -1)
# Choose "3x3" in the layout list: click it, pick the item, Enter.
eval "$(DISPLAY=$display xdotool getwindowgeometry --shell "$window")"
DISPLAY=$display xdotool mousemove $((X + 380)) $((Y + 64)) click 1 sleep 0.5 key Down Down Return
sleep 1
DISPLAY=$display import -window "$window" docs/screenshot.png
# The same window grown: the room goes to the sheet.
DISPLAY=$display xdotool windowmove "$window" 0 0 windowsize "$window" 1240 860
sleep 1.5
DISPLAY=$display import -window "$window" docs/screenshot-grown.png
echo "docs/screenshot.png docs/screenshot-grown.png"
