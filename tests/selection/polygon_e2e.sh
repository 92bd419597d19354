#!/usr/bin/env bash
# End to end: in the real program on an X server with a window manager, pick the polygon tool in
# the toolbox, click four corners and double-click the last one, save the document and read the
# file back with quilltool: it holds one polygon (408) with those four points, 90 and 60 pixels
# apart at 100 % (3000 and 2000 units). Screenshots are left in WORK_FOLDER.
#   polygon_e2e.sh PROGRAM QUILLTOOL WORK_FOLDER [LSAN_SUPPRESSIONS]
# Exit status 77 (skipped) when Xvfb, openbox, xdotool, setxkbmap, ImageMagick or python3 is
# missing.
set -uo pipefail

program=$1
quilltool=$2
work=$3
suppressions=${4:-}

. "$(dirname "$0")/../e2e/x_session.sh"
require_tools Xvfb openbox xdotool setxkbmap import convert python3
start_x_session 1280x800x24

# Waits until the pixel is (or, with "not", is no longer) the colour.
expect_pixel() {
    local x=$1 y=$2 how=$3 colour=$4 i now
    for i in $(seq 1 50); do
        now=$(pixel "$x" "$y")
        if [[ $how == is && $now == "$colour" ]] || [[ $how == not && $now != "$colour" ]]; then
            return 0
        fi
        sleep 0.2
    done
    return 1
}

# Waits until the file exists and has stopped growing.
expect_file() {
    local i size=-1 now
    for i in $(seq 1 100); do
        if [[ -s "$1" ]]; then
            now=$(stat -c %s "$1")
            [[ $now == "$size" ]] && return 0
            size=$now
        fi
        sleep 0.1
    done
    return 1
}

"$program" >"$work/program.log" 2>&1 &
pids+=($!)
frame=$(window_named "Quillset - \\(Ohne Namen\\) 1") || fail "no document window"
toolbox=$(window_named "W ") || fail "no toolbox"
xdotool windowactivate --sync "$frame" 2>/dev/null

eval "$(xdotool getwindowgeometry --shell "$toolbox")"
tx=$X
ty=$Y
eval "$(xdotool getwindowgeometry --shell "$frame")"
fx=$X
fy=$Y
fw=$WIDTH
fh=$HEIGHT

# The polygon tool: right column, row 9 of the 29-pixel rows below the title strip.
xdotool mousemove $((tx + 43)) $((ty + 14 + 29 * 9)) click 1

left=$((fx + fw / 2 - 100))
top=$((fy + fh / 2 - 60))
right=$((left + 90))
bottom=$((top + 60))
# Each corner: moved to, then clicked; the last one double-clicked.
corner() {
    xdotool mousemove $(($1 - 5)) $(($2 - 4))
    xdotool mousemove "$1" "$2" click 1
}
corner "$left" "$top"
corner "$right" "$top"
corner "$right" "$bottom"
xdotool mousemove $((left - 5)) $((bottom - 4))
xdotool mousemove "$left" "$bottom" click --repeat 2 --delay 80 1
# The closing edge down the left side is drawn once the polygon is made.
expect_pixel "$left" $((top + 30)) is "0,0,0" || fail "no closing edge after the double click"
import -window root "$work/drawn.png"

file="$work/vieleck.DTP"
xdotool key ctrl+s
dialog=$(window_matching "sichern als") || fail "no save dialog"
xdotool windowactivate --sync "$dialog" 2>/dev/null
xdotool key ctrl+a
xdotool type --delay 20 "$file"
xdotool key Return
expect_file "$file" || fail "the document was not saved"

"$quilltool" info "$file" >"$work/info.json" || fail "quilltool info failed"
python3 - "$work/info.json" <<'PY' || fail "the file does not hold the clicked polygon"
import json, sys
info = json.load(open(sys.argv[1]))
records = []
def walk(node):
    if isinstance(node, dict):
        if node.get("type") == 408:
            records.append(node)
        for value in node.values():
            walk(value)
    elif isinstance(node, list):
        for value in node:
            walk(value)
walk(info)
assert len(records) == 1, f"{len(records)} polygons"
points = records[0]["points"]
assert len(points) == 4, points
steps = [(b[0] - a[0], b[1] - a[1]) for a, b in zip(points, points[1:])]
# 90 and 60 pixels at 100 % are 3000 and 2000 units (a grid snaps each point alike).
assert steps == [(3000, 0), (0, 2000), (-3000, 0)], steps
print("polygon", points)
PY
echo "PASS"
