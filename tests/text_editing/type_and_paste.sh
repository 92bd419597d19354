#!/usr/bin/env bash
# End to end: typing into the real program on an X server with a window manager and a German
# keyboard.
#   type_and_paste.sh PROGRAM WORK_FOLDER [LSAN_SUPPRESSIONS]
# Opens a text file (its page box is edited at once), types a sentence with umlauts and ß at its
# end, selects a word with a double click, copies it with Ctrl+Ins, pastes it at the end with
# Shift+Ins, saves as text and checks the file; then opens it again. Screenshots are left in
# WORK_FOLDER (typed.png, selected.png, reopened.png).
# Exit status 77 (skipped) when Xvfb, openbox, xdotool, setxkbmap or ImageMagick is missing.
set -uo pipefail

program=$1
work=$2
suppressions=${3:-}

. "$(dirname "$0")/../e2e/x_session.sh"
require_tools Xvfb openbox xdotool setxkbmap import iconv
start_x_session 1024x768x24

file="$work/brief.txt"
printf 'Anfang\r\n' >"$file"
"$program" "$file" >"$work/program.log" 2>&1 &
pids+=($!)
frame=$(window_matching "brief.txt") || fail "no window for the text file"
xdotool windowactivate --sync "$frame" 2>/dev/null
focused() { [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$1" ]]; }
wait_until focused "$frame" || fail "the document window has no keyboard focus"

sentence="Grüße aus München, die Straße ist weiß."
xdotool key --delay 80 ctrl+End
xdotool type --delay 80 "$sentence"
import -window root "$work/typed.png"

# "München" on the second line: the view lies below the frame's caption strip and menu bar,
# the lines about 15 pixels apart at 100 %.
eval "$(xdotool getwindowgeometry --shell "$frame")"
xdotool mousemove $((X + 120)) $((Y + 54)) click --repeat 2 --delay 60 1
import -window root "$work/selected.png"
xdotool key ctrl+Insert
xdotool key ctrl+End shift+Insert
xdotool key ctrl+s
# "Soll die Text-Datei ... umgewandelt werden?": no, keep it a text file.
question=$(dialog_named "Quillset") || fail "no question whether to convert the text file"
xdotool windowactivate --sync "$question" 2>/dev/null
wait_until focused "$question" || fail "the question has no keyboard focus"
xdotool key n

expected=$(printf 'Anfang\r\n%sMünchen' "$sentence" | iconv -f UTF-8 -t WINDOWS-1252)
wait_until file_holds "$file" "$expected" || {
    echo "file holds: $(iconv -f WINDOWS-1252 -t UTF-8 <"$file" | od -c | head)"
    fail "the saved text differs"
}
echo "ok: typed, copied, pasted and saved"

kill "${pids[-1]}" 2>/dev/null
wait "${pids[-1]}" 2>/dev/null
"$program" "$file" >"$work/program2.log" 2>&1 &
pids+=($!)
window_matching "brief.txt" >/dev/null || fail "the saved file does not open"
import -window root "$work/reopened.png"
echo "ok: opened again"
exit 0
