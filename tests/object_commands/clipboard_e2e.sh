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

key() {
    xdotool key --clearmodifiers "$@"
    sleep 0.7
}

"$program" >"$work/program.log" 2>&1 &
pids+=($!)
frame=$(window_named "Quillset - \\(Ohne Namen\\) 1") || fail "no document window"
toolbox=$(window_named "W ") || fail "no toolbox"
sleep 1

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
    sleep 0.5
    drag $((left + offset)) "$top" $((left + offset + 120)) $((top + 100))
done
[[ $(pixel $((left + 200)) "$top") == "0,0,0" ]] || fail "no second rectangle"

# The selection tool, a rubber band around both, then "Gruppieren".
xdotool mousemove $((tx + 14)) "$(row_centre 0)" click 1
sleep 0.5
drag $((left - 30)) $((top - 30)) $((left + 330)) $((top + 130))
key alt+g
import -window root "$work/grouped.png"

# Copy, a new document, paste there.
key ctrl+Insert
key alt+d
key p
second=$(window_named "Quillset - \\(Ohne Namen\\) 2") || fail "no second document"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$second")"
area="${WIDTH}x$((HEIGHT - 60))+${X}+$((Y + 60))"
import -window root "$work/empty.png"
empty=$(count "$work/empty.png" "$area" "$black")
key shift+Insert
import -window root "$work/pasted.png"
pasted=$(count "$work/pasted.png" "$area" "$black")
echo "dark pixels in the second document: $empty empty, $pasted after pasting"
((pasted > empty + 400)) || fail "the pasted group does not show"

# Undo in the second document takes the pasted records away again, a second undo redoes.
key alt+BackSpace
import -window root "$work/undone.png"
undone=$(count "$work/undone.png" "$area" "$black")
((undone < empty + 20)) || fail "undo left $undone dark pixels"
key alt+BackSpace
import -window root "$work/redone.png"
redone=$(count "$work/redone.png" "$area" "$black")
((redone > empty + 400)) || fail "the second undo did not bring the group back"
key alt+BackSpace

# A picture and a text that another program offers.
convert -size 60x40 xc:"#ff0000" "$work/red.png"
xclip -selection clipboard -t image/png -i "$work/red.png"
sleep 0.5
key shift+Insert
import -window root "$work/picture.png"
reds=$(count "$work/picture.png" "$area" "$red")
echo "red pixels after pasting the picture: $reds"
((reds >= 1500)) || fail "the pasted picture does not show"
before_text=$(count "$work/picture.png" "$area" "$black")
printf 'Grüße aus xclip' | xclip -selection clipboard -i
sleep 0.5
key shift+Insert
import -window root "$work/text.png"
after_text=$(count "$work/text.png" "$area" "$black")
echo "dark pixels before and after pasting the text: $before_text $after_text"
((after_text > before_text + 50)) || fail "the pasted text does not show"

# A single selected bitmap goes out as a picture: clicked alone, copied, read with xclip.
picture_at=$(convert "$work/text.png" -crop "$area" +repage -fx "$red" -format "%@" info:)
px=$((X + ${picture_at%%x*} + 0))
geometry=${picture_at#*+}
px=$((X + ${geometry%%+*} + 30))
py=$((Y + 60 + ${geometry#*+} + 25))
xdotool mousemove "$px" "$py" click 1
sleep 1
# The copy reaches the clipboard when the program has handled the click and the keys; a busy
# machine may take a while, so the copy is asked for again until it arrives.
size=""
for _ in $(seq 1 10); do
    key ctrl+Insert
    if xclip -selection clipboard -o -t image/png >"$work/out.png" 2>/dev/null; then
        size=$(identify -format "%wx%h" "$work/out.png" 2>/dev/null)
        [[ $size == "60x40" ]] && break
    fi
    sleep 0.5
done
echo "picture read back by xclip: $size"
[[ $size == "60x40" ]] || fail "xclip read a picture of $size"

# Text goes out as UTF-8: the pasted box edited with the text tool, its text selected and copied.
xdotool mousemove $((tx + 44)) "$(row_centre 0)" click 1
sleep 0.5
text_at=$(convert "$work/text.png" -crop "$area" +repage -fx "$black&&(i>${geometry%%+*}+70)" -format "%@" info:)
tgeo=${text_at#*+}
xdotool mousemove $((X + ${tgeo%%+*} + 4)) $((Y + 60 + ${tgeo#*+} + 6)) click 1
sleep 0.7
key ctrl+a
key ctrl+Insert
out=$(xclip -selection clipboard -o 2>/dev/null)
echo "text read back by xclip: $out"
[[ $out == "Grüße aus xclip" ]] || fail "xclip read '$out'"
echo "PASS"
