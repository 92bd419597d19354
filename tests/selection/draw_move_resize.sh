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

for tool in Xvfb openbox xdotool setxkbmap import convert; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (tools/install-deps --tests installs it)"
        exit 77
    fi
done

rm -rf "$work"
mkdir -p "$work/config"
export QUILLSET_CONFIG_DIR="$work/config"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
export LSAN_OPTIONS="suppressions=$suppressions:${LSAN_OPTIONS:-}"

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    import -window root "$work/failure.png" 2>/dev/null && echo "screen: $work/failure.png"
    exit 1
}

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
    [[ -s "$work/display" ]] && break
    sleep 0.1
done
number=$(head -n1 "$work/display")
[[ -n "$number" ]] || fail "Xvfb did not start"
export DISPLAY=":$number"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
setxkbmap de || fail "setxkbmap de"
sleep 1

window_named() {
    local title=$1 id
    for _ in $(seq 1 400); do
        id=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1)
        if [[ -n "$id" ]]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# The colour of a screen pixel as "r,g,b".
pixel() {
    import -window root "$work/probe.png" 2>/dev/null
    convert "$work/probe.png" -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]" info:
}

# Waits until the pixel is (or, with "not", is no longer) the colour; a busy machine may take a
# while to repaint.
expect_pixel() {
    local x=$1 y=$2 how=$3 colour=$4 i
    for i in $(seq 1 50); do
        local now
        now=$(pixel "$x" "$y")
        if [[ $how == is && $now == "$colour" ]] || [[ $how == not && $now != "$colour" ]]; then
            return 0
        fi
        sleep 0.2
    done
    return 1
}

# Presses at the first point, moves in steps to the second and releases there.
drag() {
    local x0=$1 y0=$2 x1=$3 y1=$4 i
    xdotool mousemove "$x0" "$y0"
    sleep 0.2
    xdotool mousedown 1
    for i in 1 2 3 4 5 6 7 8; do
        xdotool mousemove $((x0 + (x1 - x0) * i / 8)) $((y0 + (y1 - y0) * i / 8))
        sleep 0.05
    done
    xdotool mouseup 1
    sleep 0.7
}

"$program" >"$work/program.log" 2>&1 &
pids+=($!)
frame=$(window_named "Quillset - \\(Ohne Namen\\) 1") || fail "no document window"
toolbox=$(window_named "W ") || fail "no toolbox"
sleep 1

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
sleep 0.5
drag "$left" "$top" "$right" "$bottom"
import -window root "$work/drawn.png"
expect_pixel $((left + 50)) "$top" is "0,0,0" || fail "no rectangle edge after drawing"

# Moved by its body.
dx=80
dy=64
drag $((left + 60)) $((top + 50)) $((left + 60 + dx)) $((top + 50 + dy))
import -window root "$work/moved.png"
expect_pixel $((left + 50)) "$top" not "0,0,0" || fail "the old edge is still there after moving"
expect_pixel $((left + dx + 50)) $((top + dy)) is "0,0,0" || fail "no edge where it was moved"

# Resized by the lower right handle.
drag $((right + dx)) $((bottom + dy)) $((right + dx + 70)) $((bottom + dy + 40))
import -window root "$work/resized.png"
expect_pixel $((right + dx + 70)) $((top + dy + 40)) is "0,0,0" || fail "no right edge after resizing"
expect_pixel $((right + dx)) $((top + dy + 40)) not "0,0,0" || fail "the old right edge is still there"
echo "PASS"
