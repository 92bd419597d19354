#!/usr/bin/env bash
# End to end: the spell check in the real program on an X server with a window manager and a
# German keyboard, with the dictionary built beside the program.
#   spell_check.sh PROGRAM WORK_FOLDER [LSAN_SUPPRESSIONS]
# Opens a text file (its page box is edited at once), types a sentence with a misspelt word,
# goes to the text start (Ctrl+Pos1) and chooses "&Rechtschreibung..." in "&Bearbeiten"; in
# "Rechtschreibung" the first suggestion is taken with the arrow key and OK; the closing message
# is confirmed, the text saved, and the file must hold the corrected word.
# Exit status 77 (skipped) when an X tool is missing or the program was built without its
# dictionary (no German word list).
set -uo pipefail

program=$1
work=$2
suppressions=${3:-}

. "$(dirname "$0")/../e2e/x_session.sh"
require_tools Xvfb openbox xdotool setxkbmap import iconv
if [[ ! -f "$(dirname "$program")/QUILL4.WB" ]]; then
    echo "SKIP: the program was built without its dictionary (package wngerman)"
    exit 77
fi
start_x_session 1024x768x24

# Waits until the condition (a command) holds, at most 30 seconds.
wait_for() {
    for _ in $(seq 1 300); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
gone() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
new_window_named() {
    local id
    for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
        [[ " $2 " == *" $id "* ]] || { echo "$id"; return 0; }
    done
    return 1
}
file_holds() { [[ "$(cat "$file" 2>/dev/null)" == "$1" ]]; }
# Activates the window and holds until the window manager reports it active.
is_active() {
    xdotool windowactivate "$1" 2>/dev/null
    [[ "$(xdotool getactivewindow 2>/dev/null)" == "$1" ]]
}
activate() { wait_for is_active "$1"; }

file="$work/brief.txt"
printf 'Anfang\r\n' >"$file"
"$program" "$file" >"$work/program.log" 2>&1 &
pids+=($!)
frame=$(window_matching "brief.txt") || fail "no window for the text file"
activate "$frame" || fail "the document window does not take the keyboard"
before=$(xdotool search --onlyvisible --name "^Quillset\$" 2>/dev/null | tr '\n' ' ')

xdotool key --delay 80 ctrl+End
xdotool type --delay 80 "Wir essen heute eine Kartofel zum Abend."
xdotool key --delay 80 ctrl+Home alt+b r
dialog=$(window_matching "^Rechtschreibung\$") || fail "no dialog Rechtschreibung"
import -window root "$work/question.png"
xdotool key --delay 120 Down Return
wait_for gone "^Rechtschreibung\$" || fail "the dialog did not close"
box=""
wait_for eval 'box=$(new_window_named Quillset "$before")' || fail "no closing message"
import -window root "$work/counted.png"
activate "$box" || fail "the closing message does not take the keyboard"
xdotool key Return
wait_for eval '! xdotool search --onlyvisible --name "^Quillset\$" 2>/dev/null | grep -qx "$box"' ||
    fail "the closing message stayed"

activate "$frame" || fail "the document window does not take the keyboard"
xdotool key ctrl+s
question=""
wait_for eval 'question=$(new_window_named Quillset "$before")' || fail "no question when saving"
activate "$question" || fail "the question does not take the keyboard"
xdotool key n # keep it a text file

expected=$(printf 'Anfang\r\nWir essen heute eine Kartoffel zum Abend.' | iconv -f UTF-8 -t WINDOWS-1252)
wait_for file_holds "$expected" || {
    echo "file holds: $(iconv -f WINDOWS-1252 -t UTF-8 <"$file" | od -c | head)"
    fail "the saved text is not the corrected one"
}
echo "ok: the misspelt word was corrected through the dialog and saved"
exit 0
