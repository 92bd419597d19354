#!/usr/bin/env bash
# End to end: what a new user does first, in the real program on an X server with a window
# manager and a German keyboard, each step checked on the screen or in the saved file:
#   - the strip at the top is a dock that reserves its height, so document windows (their title
#     bars included) lie below it, and a maximised one still ends on the screen;
#   - draw two rectangles, undo twice: the first undo takes back only the second rectangle, the
#     second undo brings it back;
#   - a letter typed while a menu is open is not typed into the text box behind it;
#   - "Gehe zu Seite" (Strg P) with a typed number leaves the page.
#   user_paths.sh PROGRAM QUILLTOOL WORK_FOLDER [LSAN_SUPPRESSIONS]
# Exit status 77 (skipped) when Xvfb, openbox, xdotool, xprop, setxkbmap or ImageMagick is
# missing.
set -uo pipefail

program=$1
quilltool=$2
work=$3
suppressions=${4:-}

. "$(dirname "$0")/x_session.sh"
require_tools Xvfb openbox xdotool xprop xwininfo setxkbmap import convert compare
start_x_session 1280x800x24

# Waits until the pixel is (or, with "not", is no longer) the colour.
expect_pixel() {
    local x=$1 y=$2 how=$3 colour=$4 now
    for _ in $(seq 1 50); do
        now=$(pixel "$x" "$y")
        if [[ $how == is && $now == "$colour" ]] || [[ $how == not && $now != "$colour" ]]; then
            return 0
        fi
        sleep 0.2
    done
    return 1
}

"$program" >"$work/program.log" 2>&1 &
pids+=($!)
frame=$(window_named "Quillset - \\(Ohne Namen\\) 1") || fail "no document window"
toolbox=$(window_named "W ") || fail "no toolbox"
strip=$(window_named "Quillset") || fail "no strip window"

# ---- The strip is a dock reserving its height; the document window lies below it.
wait_until "xprop -id $strip _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DOCK" ||
    fail "the strip is not a dock window"
strut=$(xprop -id "$strip" _NET_WM_STRUT_PARTIAL | sed 's/.*= //')
[[ "$strut" == "0, 0, 20, 0, "* ]] || fail "the strip reserves no strip at the top: $strut"
eval "$(xdotool getwindowgeometry --shell "$frame")"
# The client area starts below the strip and below the desktop's title bar.
[[ $Y -gt 20 ]] || fail "the document window's title bar is under the strip (client at y $Y)"
# The maximised window still ends on the screen (its scroll bar and page sidebar are visible).
fits=""
for _ in $(seq 1 100); do
    Y=$(xwininfo -id "$frame" | awk '/Absolute upper-left Y/ { print $4 }')
    HEIGHT=$(xwininfo -id "$frame" | awk '/Height:/ { print $2 }')
    if (( Y + HEIGHT <= 800 )); then
        fits=yes
        break
    fi
    sleep 0.1
done
[[ -n "$fits" ]] || fail "the maximised document window reaches below the screen ($Y + $HEIGHT)"
echo "ok: the strip is a dock; the document window's client area starts at y $Y"

eval "$(xdotool getwindowgeometry --shell "$toolbox")"
tx=$X
ty=$Y
eval "$(xdotool getwindowgeometry --shell "$frame")"
fx=$X
fy=$Y
fw=$WIDTH
fh=$HEIGHT
# Each input, then the screen after it has come to rest.
act() { step "$@" || fail "the screen does not come to rest after: $*"; }
keys() { act xdotool key --clearmodifiers "$@"; }
click_at() {
    act xdotool mousemove "$1" "$2"
    act xdotool click 1
}
tool() { click_at $((tx + 14 + 29 * $1)) $((ty + 14 + 29 * $2)); } # column row of the toolbox

# ---- Draw, draw, undo, undo.
left=$((fx + fw / 2 - 250))
top=$((fy + fh / 2 - 150))
tool 0 8
act drag "$left" "$top" $((left + 150)) $((top + 100))
expect_pixel $((left + 60)) "$top" is "0,0,0" || fail "no first rectangle"
tool 0 8
act drag $((left + 250)) "$top" $((left + 400)) $((top + 100))
expect_pixel $((left + 310)) "$top" is "0,0,0" || fail "no second rectangle"
keys alt+BackSpace
expect_pixel $((left + 310)) "$top" not "0,0,0" || fail "undo left the second rectangle"
expect_pixel $((left + 60)) "$top" is "0,0,0" || fail "undo took the first rectangle as well"
keys alt+BackSpace
expect_pixel $((left + 310)) "$top" is "0,0,0" || fail "the second undo did not bring it back"
echo "ok: draw, draw, undo, undo"

# ---- A key typed while a menu is open stays in the menu: a box typed into with a menu open
# in between looks exactly like one typed into without.
typed_box() { # top of the box; then the keys
    local y=$1
    shift
    tool 0 2
    act drag "$left" "$y" $((left + 300)) $((y + 60))
    "$@"
    keys Escape
}
with_menu() {
    act xdotool type --delay 80 "ab"
    keys alt+d
    keys q
    keys Escape
    keys Escape
    act xdotool type --delay 80 "c"
}
without_menu() { act xdotool type --delay 80 "abc"; }
typed_box $((top + 200)) with_menu
typed_box $((top + 300)) without_menu
# A press beside the boxes with the selection tool ends the editing, so that no caret (which
# blinks) stands in either box when they are compared.
tool 0 0
click_at $((left + 450)) $((top + 450))
import -window root "$work/typed.png"
convert "$work/typed.png" -crop 290x50+$((left + 5))+$((top + 205)) +repage "$work/with_menu.png"
convert "$work/typed.png" -crop 290x50+$((left + 5))+$((top + 305)) +repage "$work/without_menu.png"
differing=$(compare -metric AE "$work/with_menu.png" "$work/without_menu.png" null: 2>&1)
[[ "$differing" == "0" ]] ||
    fail "the box typed into with a menu open differs ($differing pixels): the letter reached it"
echo "ok: a letter typed with a menu open stays in the menu"

# ---- "Gehe zu Seite" with a typed number: the page with the rectangles is left.
keys ctrl+p
dialog=$(window_named "Quill") || fail "no go-to-page dialog"
act xdotool windowactivate --sync "$dialog"
wait_active "$dialog" || fail "the go-to-page dialog does not get the keys"
act xdotool key --window "$dialog" ctrl+a
act xdotool type --delay 80 "3"
keys Return
wait_until "! xdotool search --onlyvisible --name '^Quill\$' >/dev/null" ||
    fail "the dialog did not close on Return with a page number"
expect_pixel $((left + 60)) "$top" not "0,0,0" || fail "\"Gehe zu Seite\" stayed on the page"
echo "ok: \"Gehe zu Seite\" went to the page typed"
echo "PASS"
