#!/usr/bin/env bash
# End to end: dragging selected text from one document window into another in the real program
# on an X server with a window manager.
#   drag_between_windows.sh PROGRAM WORK_FOLDER [LSAN_SUPPRESSIONS]
# Opens two text files (the page box of each is edited at once) in windows side by side, selects
# a word of the first with a double click, drags it behind the text of the second, saves both as
# text and checks the files: the word moved. Screenshots are left in WORK_FOLDER (selected.png,
# dropped.png).
# Exit status 77 (skipped) when Xvfb, openbox, xdotool, setxkbmap or ImageMagick is missing.
set -uo pipefail

program=$1
work=$2
suppressions=${3:-}

. "$(dirname "$0")/../e2e/x_session.sh"
require_tools Xvfb openbox xdotool setxkbmap import
start_x_session 1280x800x24

source_file="$work/quelle.txt"
target_file="$work/ziel.txt"
printf 'eins zwei drei\r\n' >"$source_file"
printf 'Ziel: \r\n' >"$target_file"
"$program" "$source_file" >"$work/program.log" 2>&1 &
pids+=($!)
source_frame=$(window_matching "quelle.txt") || fail "no window for the first file"
focused() { [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$1" ]]; }
# The window's left edge is near x (the window manager's frame lies around it).
near_x() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    ((X >= $2 && X <= $2 + 20))
}
# Saves the focused document as text: Ctrl+S and "no" to the question whether to convert it.
save_as_text() {
    xdotool key ctrl+s
    local question
    question=$(dialog_named "Quillset") || fail "no question whether to convert the text file"
    xdotool windowactivate --sync "$question" 2>/dev/null
    wait_until focused "$question" || fail "the question has no keyboard focus"
    xdotool key n
}
# The second start hands the file over to the running program.
"$program" "$target_file" >"$work/program2.log" 2>&1 &
pids+=($!)
target_frame=$(window_matching "ziel.txt") || fail "no window for the second file"
# New frames open at the top left below the strip; the second one goes to the right half.
xdotool windowmove "$target_frame" 600 20
wait_until near_x "$target_frame" 600 || fail "the second window did not move"
xdotool windowactivate --sync "$source_frame" 2>/dev/null
wait_until focused "$source_frame" || fail "the first window has no keyboard focus"

# "zwei" on the first line of the first window, its view below the caption strip and the menu
# bar; the places are taken from where the window manager put the windows.
eval "$(xdotool getwindowgeometry --shell "$source_frame")"
sx=$((X + 50))
sy=$((Y + 40))
eval "$(xdotool getwindowgeometry --shell "$target_frame")"
tx=$((X + 100))
ty=$((Y + 40))
xdotool mousemove "$sx" "$sy" click --repeat 2 --delay 60 1
import -window root "$work/selected.png"
# Pressed inside the selection and dropped right of the second window's text, after the
# double-click time, so that the press starts a drag and not a third click.
sleep 0.6
drag $((sx + 1)) "$sy" "$tx" "$ty"
wait_until focused "$target_frame" || fail "the drop did not activate the second window"
import -window root "$work/dropped.png"

save_as_text
wait_until file_holds "$target_file" "$(printf 'Ziel: zwei\r\n')" || {
    echo "second file holds: $(od -c <"$target_file" | head -3)"
    fail "the word did not arrive"
}
xdotool windowactivate --sync "$source_frame" 2>/dev/null
wait_until focused "$source_frame" || fail "the first window has no keyboard focus again"
save_as_text
wait_until file_holds "$source_file" "$(printf 'eins  drei\r\n')" || {
    echo "first file holds: $(od -c <"$source_file" | head -3)"
    fail "the word did not leave"
}
echo "ok: the word moved into the other window"
exit 0
