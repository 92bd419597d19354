#!/usr/bin/env bash
# End to end: in the real program on an X server with a window manager, draw a rectangle with
# the toolbox's rectangle tool, move it by its body and resize it by its lower right handle,
# checking the screen after each step. Screenshots are left in WORK_FOLDER (drawn.png,
# moved.png, resized.png).
#   draw_move_resize.sh PROGRAM WORK_FOLDER [LSAN_SUPPRESSIONS]
# Exit status 77 (skipped) when Xvfb, openbox, xdotool, setxkbmap or ImageMagick is missing.
set -uo pipefail

program=$1
work=$2
suppressions=${3:-}

. "$(dirname "$0")/../e2e/x_session.sh"
require_tools Xvfb openbox xdotool setxkbmap import convert
start_x_session 1280x800x24

"$program" >"$work/program.log" 2>&1 &
pids+=($!)
frame=$(window_named "Quillset - \\(Ohne Namen\\) 1") || fail "no document window"
toolbox=$(window_named "W ") || fail "no toolbox"

# The toolbox: 28 x 28 buttons in two columns, a row every 29 pixels below its title strip.
eval "$(xdotool getwindowgeometry --shell "$toolbox")"
tx=$X
ty=$Y
eval "$(xdotool getwindowgeometry --shell "$frame")"
fx=$X
fy=$Y
fw=$WIDTH
fh=$HEIGHT
row_centre() { echo $((ty + 14 + 29 * $1)); }

# A rectangle in the middle of the document window.
left=$((fx + fw / 2 - 150))
top=$((fy + fh / 2 - 120))
right=$((left + 200))
bottom=$((top + 150))
xdotool mousemove $((tx + 14)) "$(row_centre 8)" click 1
drag "$left" "$top" "$right" "$bottom"
wait_until pixel_is $((left + 50)) "$top" "0,0,0" || fail "no rectangle edge after drawing"
import -window root "$work/drawn.png"

# Moved by its body.
dx=80
dy=64
drag $((left + 60)) $((top + 50)) $((left + 60 + dx)) $((top + 50 + dy))
wait_until pixel_is $((left + dx + 50)) $((top + dy)) "0,0,0" || fail "no edge where it was moved"
wait_until pixel_not $((left + 50)) "$top" "0,0,0" || fail "the old edge is still there after moving"
import -window root "$work/moved.png"

# Resized by the lower right handle.
drag $((right + dx)) $((bottom + dy)) $((right + dx + 70)) $((bottom + dy + 40))
wait_until pixel_is $((right + dx + 70)) $((top + dy + 40)) "0,0,0" || fail "no right edge after resizing"
wait_until pixel_not $((right + dx)) $((top + dy + 40)) "0,0,0" || fail "the old right edge is still there"
import -window root "$work/resized.png"
echo "PASS"
