#!/usr/bin/env bash
# End to end: in the real program on an X server, draw a filled square, turn it by 30 degrees
# with "Rotieren", mark it "Text Umfließ Objekt", draw a text box over it and type a paragraph,
# save, and export the page as PNG. Beside the turned square the lines start along its slanted
# edges, a few pixels off its outline, not at the right edge of its bounding box. Screenshots and
# the export are left in WORK_FOLDER.
#   run_around_e2e.sh PROGRAM WORK_FOLDER [LSAN_SUPPRESSIONS]
# Exit status 77 (skipped) when Xvfb, openbox, xdotool, setxkbmap, ImageMagick or python3 is
# missing.
set -uo pipefail

program=$1
work=$2
suppressions=${3:-}

. "$(dirname "$0")/../e2e/x_session.sh"
require_tools Xvfb openbox xdotool setxkbmap import convert python3
start_x_session 1280x800x24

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
row_centre() { echo $((ty + 14 + 29 * $1)); }

# A filled square of 120 pixels (40 mm) left of the middle.
left=$((fx + fw / 2 - 200))
top=$((fy + fh / 2 - 120))
xdotool mousemove $((tx + 14)) "$(row_centre 10)" click 1
drag "$left" "$top" $((left + 120)) $((top + 120))
expect_pixel $((left + 60)) $((top + 60)) is "0,0,0" || fail "no filled square"

# Turned by 30 degrees and marked for the run-around.
xdotool key alt+F3
dialog=$(window_matching "^Rotieren$") || fail "no rotate dialog"
xdotool windowactivate --sync "$dialog" 2>/dev/null
xdotool key ctrl+a
xdotool type "30"
xdotool key Return
# The corner of the upright square is left uncovered by the turned one.
expect_pixel $((left + 2)) $((top + 2)) not "0,0,0" || fail "the square did not turn"
xdotool windowactivate --sync "$frame" 2>/dev/null

# Marked for the run-around through the menu; the tools are used again once its popup is gone.
visible() { xdotool search --onlyvisible --name '.*' 2>/dev/null | wc -l; }
before=$(visible)
xdotool key alt+k
xdotool key b
for _ in $(seq 1 50); do
    [[ $(visible) -le $before ]] && break
    sleep 0.1
done
import -window root "$work/marked.png"

# A text box over it, reaching 250 pixels to its right; typed into at once.
xdotool mousemove $((tx + 14)) "$(row_centre 2)" click 1
drag $((left - 30)) $((top - 40)) $((left + 380)) $((top + 180))
text="Der Text folgt der schraegen Kante des gedrehten Quadrats und beginnt jede Zeile erst dort,"
text="$text wo die Kante in der Hoehe dieser Zeile liegt, und nicht am Rand seines Rahmens."
xdotool type --delay 5 "$text $text $text"
import -window root "$work/typed.png"

# Saved once the typing has been taken in: the screen no longer changes.
settled() {
    local i
    import -window root "$work/before.png"
    for i in $(seq 1 60); do
        sleep 0.5
        import -window root "$work/after.png"
        cmp -s "$work/before.png" "$work/after.png" && return 0
        mv "$work/after.png" "$work/before.png"
    done
    return 1
}
settled || fail "the typing never ended"
file="$work/umfluss.DTP"
xdotool key ctrl+s
save=$(window_matching "sichern als") || fail "no save dialog"
xdotool windowactivate --sync "$save" 2>/dev/null
xdotool key ctrl+a
xdotool type --delay 20 "$file"
xdotool key Return
expect_file "$file" || fail "the document was not saved"

mkdir -p "$work/export"
QT_QPA_PLATFORM=offscreen "$program" --export-png "$work/export" "$file" >"$work/export.log" 2>&1 ||
    fail "the export failed"
page="$work/export/page-001.png"
[[ -s "$page" ]] || fail "no exported page"

convert "$page" -colorspace Gray -compress none pgm:"$work/page.pgm" || fail "cannot read the export"
python3 - "$work/page.pgm" <<'PY' || fail "the lines do not follow the slanted edge"
import sys
words = open(sys.argv[1]).read().split()
w, h, depth = int(words[1]), int(words[2]), int(words[3])
grey = [int(v) for v in words[4:]]
dark = lambda x, y: grey[y * w + x] * 255 < 96 * depth
# The turned square: the largest dark blob; per row its rightmost pixel, and the first text
# pixel to its right after a white gap of at least 2 pixels.
rows = []
for y in range(h):
    runs, x = [], 0
    while x < w:
        if dark(x, y):
            start = x
            while x < w and dark(x, y):
                x += 1
            runs.append((start, x))
        else:
            x += 1
    rows.append(runs)
widest = [max((b - a for a, b in r), default=0) for r in rows]
# Rows of the square: a dark run wider than any letter, narrower than the page's frame.
blob = [y for y in range(h) if 25 <= widest[y] <= 300]
assert blob, "no turned square in the export"
top, bottom = min(blob), max(blob)
edge = {}
for y in range(top, bottom + 1):
    big = max(rows[y], key=lambda r: r[1] - r[0])
    if 25 <= big[1] - big[0] <= 300:
        edge[y] = big[1]
# Text lines beside the square: runs of rows with dark pixels right of its edge.
lines, current = [], []
for y in sorted(edge):
    text = [a for a, b in rows[y] if a > edge[y] + 1 and a < edge[y] + 400]
    if text:
        current.append((y, min(text)))
    elif current:
        lines.append(current)
        current = []
if current:
    lines.append(current)
lines = [l for l in lines if len(l) >= 4]
assert len(lines) >= 4, f"only {len(lines)} text lines beside the square"
starts = []
for l in lines:
    start = min(x for _, x in l)
    starts.append(start)
right = max(edge.values())
spread = max(starts) - min(starts)
print("lines", len(lines), "starts", starts, "square reaches", right)
# Along the slanted edges the lines start at different places, and some well left of the
# square's rightmost corner: they follow its outline, not its bounding box.
assert spread >= 20, f"the lines start within {spread} pixels: not along the edge"
assert min(starts) <= right - 20, "every line starts right of the bounding box"
PY
echo "PASS"
