#!/usr/bin/env bash
# End to end: a text chain made from the program, in the real program on an X server with a
# window manager and a German keyboard. A fixed-height box ("Textkästen" in "Objekte") on page
# 1, a second one on page 2, the corner mark's "Verketten mit Text" and a click on the second box link
# them; typing more lines than the first box holds moves the rest to page 2; the saved file
# holds the last line on page 2.
#   chain_pages.sh PROGRAM QUILLTOOL WORK_FOLDER [LSAN_SUPPRESSIONS]
# Exit status 77 (skipped) when Xvfb, openbox, xdotool, setxkbmap or ImageMagick is missing.
set -uo pipefail

program=$1
quilltool=$2
work=$3
suppressions=${4:-}

. "$(dirname "$0")/x_session.sh"
require_tools Xvfb openbox xdotool xprop setxkbmap import convert python3 awk
start_x_session 1280x800x24

"$program" >"$work/program.log" 2>&1 &
pids+=($!)
frame=$(window_named "Quillset - \\(Ohne Namen\\) 1") || fail "no document window"
eval "$(xdotool getwindowgeometry --shell "$frame")"
fx=$X
fy=$Y
fw=$WIDTH
fh=$HEIGHT
shot=0
# Each input, then the screen after it (left as step-N.png).
act() {
    step "$@" || fail "the screen does not come to rest after: $*"
    shot=$((shot + 1))
    cp "$work/rest.png" "$work/step-$shot.png"
}
keys() { act xdotool key --clearmodifiers "$@"; }
click_at() {
    act xdotool mousemove "$1" "$2"
    act xdotool click 1
}

left=$((fx + fw / 2 - 200))
top=$((fy + fh / 2 - 150))
right=$((left + 300))
bottom=$((top + 60))

# Page 1: the fixed-height box, chosen from the menu by its keys.
keys alt+k
keys t
keys f
act drag "$left" "$top" "$right" "$bottom"
keys Escape

# Page 2: a second fixed-height box, from the same menu.
keys alt+Right
keys alt+k
keys t
keys f
act drag "$left" "$top" "$right" $((top + 200))
keys Escape

# Back on page 1: the corner mark's popup, its second item, then the box on page 2.
keys alt+Left
# The fixed box's grey dotted frame, as it is on the screen: its lower right corner.
x0=$((left - 30))
y0=$((top - 30))
read -r cx cy < <(convert "$work/rest.png" -crop $((right - left + 60))x$((bottom - top + 60))+$x0+$y0 +repage txt:- |
    awk -F'[,: ]+' -v x0="$x0" -v y0="$y0" '/#808080/ { if ($1 > mx) mx = $1; if ($2 > my) my = $2 }
        END { print x0 + mx, y0 + my }')
click_at $((cx - 6)) $((cy - 6))
# The popup of three items opens at the pointer: its middle item is "Verketten mit Text".
popup=""
for id in $(xdotool search --onlyvisible --class quillset 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    if [[ $HEIGHT -lt 150 && $WIDTH -lt 400 && $X -ge $((cx - 40)) && $Y -ge $((cy - 40)) ]]; then
        popup="$X $Y $WIDTH $HEIGHT"
    fi
done
[[ -n "$popup" ]] || fail "the corner mark opened no popup"
read -r px py pw ph <<<"$popup"
click_at $((px + pw / 3)) $((py + ph / 2))
keys alt+Right
click_at $((left + 100)) $((top + 30))

# Typing into the first box until its text runs over.
keys alt+Left
click_at $((left + 20)) $((top + 12))
for i in 1 2 3 4 5 6 7 8; do
    act xdotool type --delay 40 "Zeile $i"
    keys Return
done

keys ctrl+s
save=$(window_matching "Dokument sichern als") || fail "no save dialog"
act xdotool windowactivate --sync "$save"
wait_active "$save" || fail "the save dialog does not get the keys"
act xdotool type --delay 30 "$work/Kette.DTP"
keys Return
wait_until "test -s '$work/Kette.DTP'" || fail "the document was not saved"
"$quilltool" info "$work/Kette.DTP" >"$work/Kette.json" || fail "the saved file does not read back"
python3 - "$work/Kette.json" <<'PY' || fail "the text did not flow from page 1 into the box on page 2"
import json, sys
doc = json.load(open(sys.argv[1]))
texts = {}
for page in doc["pages"]:
    for o in page["objects"]:
        if "text" in o:
            texts.setdefault(page["number"], []).append(o["text"])
print(texts)
one = " ".join(texts.get(1, []))
two = " ".join(texts.get(2, []))
sys.exit(0 if "Zeile 1" in one and "Zeile 8" in two and "Zeile 8" not in one else 1)
PY
echo "PASS"
