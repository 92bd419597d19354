#!/usr/bin/env bash
# End to end: in the real program on an X server with a window manager, draw two rectangles,
# select both with a rubber band, group them, copy, paste into a second document and undo
# there; then paste a picture and a text that xclip offers, as another program would. The
# screen is checked after each step; screenshots are left in WORK_FOLDER.
#   clipboard_e2e.sh PROGRAM WORK_FOLDER [LSAN_SUPPRESSIONS]
# Exit status 77 (skipped) when Xvfb, openbox, xdotool, setxkbmap, xclip or ImageMagick is
# missing.
set -uo pipefail

program=$1
work=$2
suppressions=${3:-}

. "$(dirname "$0")/../e2e/x_session.sh"
require_tools Xvfb openbox xdotool setxkbmap import convert xclip
start_x_session 1280x800x24

# How many pixels of the region WxH+X+Y of a screenshot are (nearly) black, or red.
count() {
    local shot=$1 region=$2 test=$3
    convert "$shot" -crop "$region" +repage -fx "$test" -format "%[fx:int(mean*w*h+0.5)]" info:
}
black="r<0.15&&g<0.15&&b<0.15"
red="r>0.9&&g<0.1&&b<0.1"

# Screenshot NAME, and how many pixels of AREA pass TEST, at least (or at most) N: for
# wait_until, which repeats the screenshot until the screen shows what the step must bring.
shows_at_least() {
    import -window root "$work/$1.png"
    (($(count "$work/$1.png" "$2" "$3") >= $4))
}
shows_at_most() {
    import -window root "$work/$1.png"
    (($(count "$work/$1.png" "$2" "$3") <= $4))
}

key() {
    xdotool key --clearmodifiers "$@"
}

"$program" >"$work/program.log" 2>&1 &
pids+=($!)
frame=$(window_named "Quillset - \\(Ohne Namen\\) 1") || fail "no document window"
toolbox=$(window_named "W ") || fail "no toolbox"

eval "$(xdotool getwindowgeometry --shell "$toolbox")"
tx=$X
ty=$Y
row_centre() { echo $((ty + 14 + 29 * $1)); }
eval "$(xdotool getwindowgeometry --shell "$frame")"
fx=$X
fy=$Y
fw=$WIDTH
fh=$HEIGHT

# Two rectangles side by side.
left=$((fx + fw / 2 - 200))
top=$((fy + fh / 2 - 100))
for offset in 0 180; do
    xdotool mousemove $((tx + 14)) "$(row_centre 8)" click 1
    drag $((left + offset)) "$top" $((left + offset + 120)) $((top + 100))
    wait_until pixel_is $((left + offset + 20)) "$top" "0,0,0" || fail "no rectangle at $offset"
done

# What xclip offers on the clipboard includes this target.
xclip_offers() {
    xclip -selection clipboard -o -t TARGETS 2>/dev/null | grep -qx "$1"
}

# The selection tool, a rubber band around both, then "Gruppieren".
xdotool mousemove $((tx + 14)) "$(row_centre 0)" click 1
drag $((left - 30)) $((top - 30)) $((left + 330)) $((top + 130))
key alt+g
import -window root "$work/grouped.png"

# Copy, a new document, paste there.
key ctrl+Insert
key alt+d
key p
second=$(window_named "Quillset - \\(Ohne Namen\\) 2") || fail "no second document"
has_focus() { [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$1" ]]; }
wait_until has_focus "$second" || fail "the second document has no focus"
eval "$(xdotool getwindowgeometry --shell "$second")"
area="${WIDTH}x$((HEIGHT - 60))+${X}+$((Y + 60))"
# The empty page, once it is painted (the view's page frame is black).
wait_until shows_at_least empty "$area" "$black" 100 || fail "the second document shows no page"
import -window root "$work/empty.png"
empty=$(count "$work/empty.png" "$area" "$black")
key shift+Insert
wait_until shows_at_least pasted "$area" "$black" $((empty + 400)) || fail "the pasted group does not show"
pasted=$(count "$work/pasted.png" "$area" "$black")
echo "dark pixels in the second document: $empty empty, $pasted after pasting"

# Undo in the second document takes the pasted records away again, a second undo redoes.
key alt+BackSpace
wait_until shows_at_most undone "$area" "$black" $((empty + 20)) || fail "undo left dark pixels"
key alt+BackSpace
wait_until shows_at_least redone "$area" "$black" $((empty + 400)) || fail "the second undo did not bring the group back"
key alt+BackSpace
wait_until shows_at_most undone2 "$area" "$black" $((empty + 20)) || fail "the third undo did not take it away"

# A picture and a text that another program offers.
convert -size 60x40 xc:"#ff0000" "$work/red.png"
xclip -selection clipboard -t image/png -i "$work/red.png"
wait_until xclip_offers image/png || fail "xclip does not offer the picture"
key shift+Insert
wait_until shows_at_least picture "$area" "$red" 1500 || fail "the pasted picture does not show"
before_text=$(count "$work/picture.png" "$area" "$black")
printf 'Grüße aus xclip' | xclip -selection clipboard -i
wait_until xclip_offers UTF8_STRING || fail "xclip does not offer the text"
key shift+Insert
wait_until shows_at_least text "$area" "$black" $((before_text + 50)) || fail "the pasted text does not show"
echo "dark pixels before and after pasting the text: $before_text $(count "$work/text.png" "$area" "$black")"

# A single selected bitmap goes out as a picture: clicked alone, copied, read with xclip.
picture_at=$(convert "$work/text.png" -crop "$area" +repage -fx "$red" -format "%@" info:)
px=$((X + ${picture_at%%x*} + 0))
geometry=${picture_at#*+}
px=$((X + ${geometry%%+*} + 30))
py=$((Y + 60 + ${geometry#*+} + 25))
xdotool mousemove "$px" "$py" click 1
wait_until pixel_is $((px - 31)) $((py - 26)) "0,0,0" || fail "the picture shows no handles"
clipboard_picture_is() {
    xclip -selection clipboard -o -t image/png >"$work/out.png" 2>/dev/null &&
        [[ $(identify -format "%wx%h" "$work/out.png" 2>/dev/null) == "$1" ]]
}
# While xclip still owns the clipboard, the program's first claim may go unanswered; the copy
# is made again until the picture can be read back.
copied_picture() {
    key ctrl+Insert
    E2E_DEADLINE=3 wait_until clipboard_picture_is 60x40
}
wait_until copied_picture || fail "xclip read no picture of 60x40"
echo "picture read back by xclip: 60x40"

# Text goes out as UTF-8: the pasted box edited with the text tool, its text selected and copied.
xdotool mousemove $((tx + 44)) "$(row_centre 0)" click 1
text_at=$(convert "$work/text.png" -crop "$area" +repage -fx "$black&&(i>${geometry%%+*}+70)" -format "%@" info:)
tgeo=${text_at#*+}
xdotool mousemove $((X + ${tgeo%%+*} + 4)) $((Y + 60 + ${tgeo#*+} + 6)) click 1
key ctrl+a
key ctrl+Insert
clipboard_text_is() {
    [[ $(xclip -selection clipboard -o 2>/dev/null) == "$1" ]]
}
wait_until clipboard_text_is "Grüße aus xclip" ||
    fail "xclip read '$(xclip -selection clipboard -o 2>/dev/null)'"
echo "text read back by xclip: Grüße aus xclip"
echo "PASS"
