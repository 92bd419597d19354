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

window_gone() {
    local title=$1
    for _ in $(seq 1 100); do
        xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1 || return 0
        sleep 0.2
    done
    return 1
}
active_is() {
    local id=$1
    for _ in $(seq 1 50); do
        [[ "$(xdotool getactivewindow 2>/dev/null)" == "$id" ]] && return 0
        sleep 0.2
    done
    return 1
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
active_is "$second" || fail "the new window is not active"
sleep 0.5
import -window root "$work/screen.png" || fail "no screenshot"

# Ctrl+F6 ("Nächstes...") goes to the other document window.
xdotool key --clearmodifiers ctrl+F6
active_is "$first" || fail "Ctrl+F6 did not activate the other window"

# Alt+F4 closes the active window; the program keeps running with the other one.
xdotool key --clearmodifiers alt+F4
window_gone "Quillset - \(Ohne Namen\) 1" || fail "Alt+F4 did not close the first window"
kill -0 "$program_pid" 2>/dev/null || fail "the program ended with a window still open"

# Closing the last window ends the program.
xdotool windowactivate --sync "$second" >/dev/null 2>&1
active_is "$second" || fail "the last window could not be activated"
xdotool key --clearmodifiers alt+F4
for _ in $(seq 1 100); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.2
done
kill -0 "$program_pid" 2>/dev/null && fail "the program is still running after its last window closed"
wait "$program_pid"
status=$?
[[ $status -eq 0 ]] || { cat "$work/program.log"; fail "the program ended with status $status"; }
echo "PASS: started, handed over, switched with Ctrl+F6, closed with Alt+F4, ended with status 0"
