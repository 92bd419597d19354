#!/usr/bin/env bash
# End to end: the real program on an X server with a window manager and a German keyboard.
#   start_and_close.sh PROGRAM WORK_FOLDER [LSAN_SUPPRESSIONS]
# Starts the program, hands a second start over to it, switches windows with Ctrl+F6 and closes
# both windows with Alt+F4; the program must end by itself with status 0. A screenshot of the
# screen with both windows is left in WORK_FOLDER/screen.png.
# Exit status 77 (skipped) when Xvfb, openbox, xdotool, setxkbmap or ImageMagick is missing.
set -uo pipefail

program=$1
work=$2
suppressions=${3:-}

. "$(dirname "$0")/x_session.sh"
require_tools Xvfb openbox xdotool setxkbmap import
start_x_session 1024x768x24

active_is() {
    [[ "$(xdotool getactivewindow 2>/dev/null)" == "$1" ]]
}
# The keyboard goes where the window manager has put the focus, which follows the activation a
# moment later.
focused_is() {
    [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$1" ]]
}
program_ended() {
    ! kill -0 "$program_pid" 2>/dev/null
}

"$program" >"$work/program.log" 2>&1 &
program_pid=$!
pids+=($program_pid)

first=$(window_named "Quillset - \(Ohne Namen\) 1") || fail "the first document window did not appear"
echo "first document window: $first"

# A second start without a file hands over and ends at once with status 0.
"$program" >"$work/second.log" 2>&1
status=$?
[[ $status -eq 0 ]] || fail "the second start ended with status $status"
second=$(window_named "Quillset - \(Ohne Namen\) 2") || fail "the handed-over document did not open"
echo "second document window: $second"
wait_until active_is "$second" || fail "the new window is not active"
wait_until focused_is "$second" || fail "the new window has no keyboard focus"
import -window root "$work/screen.png" || fail "no screenshot"

# Ctrl+F6 ("Nächstes...") goes to the other document window.
xdotool key --clearmodifiers ctrl+F6
wait_until active_is "$first" || fail "Ctrl+F6 did not activate the other window"
wait_until focused_is "$first" || fail "the other window has no keyboard focus"

# Alt+F4 closes the active window; the program keeps running with the other one.
xdotool key --clearmodifiers alt+F4
wait_until window_gone "Quillset - \(Ohne Namen\) 1" || fail "Alt+F4 did not close the first window"
kill -0 "$program_pid" 2>/dev/null || fail "the program ended with a window still open"

# Closing the last window ends the program.
xdotool windowactivate --sync "$second" >/dev/null 2>&1
wait_until active_is "$second" || fail "the last window could not be activated"
wait_until focused_is "$second" || fail "the last window has no keyboard focus"
xdotool key --clearmodifiers alt+F4
wait_until program_ended || fail "the program is still running after its last window closed"
wait "$program_pid"
status=$?
[[ $status -eq 0 ]] || { cat "$work/program.log"; fail "the program ended with status $status"; }
echo "PASS: started, handed over, switched with Ctrl+F6, closed with Alt+F4, ended with status 0"
