#!/usr/bin/env bash
# End to end: the calculator in the real program on an X server with a window manager and a
# German keyboard.
#   calculate_e2e.sh PROGRAM WORK_FOLDER [LSAN_SUPPRESSIONS]
# Opens a text file (its page box is edited at once), types "12,5 * 4" on a new line, selects
# the line with Shift+Home, presses F7 and saves: the file then holds "50" in place of the
# formula. Exit status 77 (skipped) when Xvfb, openbox, xdotool, setxkbmap or ImageMagick is
# missing.
set -uo pipefail

program=$1
work=$2
suppressions=${3:-}

. "$(dirname "$0")/../e2e/x_session.sh"
require_tools Xvfb openbox xdotool setxkbmap import
start_x_session 1024x768x24

# Waits until `test_command` succeeds, at most 20 seconds.
wait_for() {
    for _ in $(seq 1 200); do
        eval "$1" && return 0
        sleep 0.1
    done
    return 1
}

boxes_named_quillset() {
    xdotool search --onlyvisible --name '^Quillset$' 2>/dev/null | wc -l
}

file="$work/Summe.txt"
printf 'Rechnung:\n' >"$file"
"$program" "$file" >"$work/program.log" 2>&1 &
pids+=($!)
frame=$(window_matching "Summe.txt") || fail "no window for the text file"
xdotool windowactivate --sync "$frame" 2>/dev/null
xdotool windowfocus --sync "$frame" 2>/dev/null

xdotool key --delay 60 ctrl+End
xdotool type --delay 60 "12,5 * 4"
xdotool key --delay 60 shift+Home F7
import -window root "$work/calculated.png"

before=$(boxes_named_quillset)
xdotool key ctrl+s
# Saving a text file under its own name asks whether it becomes a document: it stays text.
wait_for '(( $(boxes_named_quillset) > before ))' || fail "no question on saving"
xdotool key n
expected=$(printf 'Rechnung:\n50')
wait_for '[[ "$(cat "$file")" == "$expected" ]]' || {
    echo "file holds: $(od -c "$file" | head)"
    fail "the box does not show the result"
}
echo "ok: 12,5 * 4 became 50"
exit 0
