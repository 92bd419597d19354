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

for tool in Xvfb openbox xdotool setxkbmap import iconv; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (tools/install-deps --tests installs it)"
        exit 77
    fi
done

rm -rf "$work"
mkdir -p "$work/config"
export QUILLSET_CONFIG_DIR="$work/config"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
export LSAN_OPTIONS="suppressions=$suppressions:${LSAN_OPTIONS:-}"

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    import -window root "$work/failure.png" 2>/dev/null && echo "screen: $work/failure.png"
    exit 1
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
    [[ -s "$work/display" ]] && break
    sleep 0.1
done
number=$(head -n1 "$work/display")
[[ -n "$number" ]] || fail "Xvfb did not start"
export DISPLAY=":$number"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
setxkbmap de || fail "setxkbmap de"
sleep 1

window_named() {
    local title=$1 id
    for _ in $(seq 1 400); do
        id=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n1)
        if [[ -n "$id" ]]; then echo "$id"; return 0; fi
        sleep 0.2
    done
    return 1
}

file="$work/brief.txt"
printf 'Anfang\r\n' >"$file"
"$program" "$file" >"$work/program.log" 2>&1 &
pids+=($!)
frame=$(window_named "brief.txt") || fail "no window for the text file"
xdotool windowactivate --sync "$frame" 2>/dev/null
sleep 1

sentence="Grüße aus München, die Straße ist weiß."
xdotool key --delay 80 ctrl+End
xdotool type --delay 80 "$sentence"
sleep 1
import -window root "$work/typed.png"

# "München" on the second line: a new frame opens at the top left of the screen below the
# strip, its view below the menu bar, the lines about 15 pixels apart at 100 %.
xdotool mousemove 120 74 click --repeat 2 --delay 60 1
sleep 1
import -window root "$work/selected.png"
xdotool key ctrl+Insert
sleep 0.5
xdotool key ctrl+End shift+Insert
sleep 1
xdotool key ctrl+s
sleep 2
xdotool key n # keep it a text file
sleep 2

expected=$(printf 'Anfang\r\n%sMünchen' "$sentence" | iconv -f UTF-8 -t WINDOWS-1252)
actual=$(cat "$file")
[[ "$actual" == "$expected" ]] || {
    echo "file holds: $(iconv -f WINDOWS-1252 -t UTF-8 <"$file" | od -c | head)"
    fail "the saved text differs"
}
echo "ok: typed, copied, pasted and saved"

kill "${pids[-1]}" 2>/dev/null
wait "${pids[-1]}" 2>/dev/null
"$program" "$file" >"$work/program2.log" 2>&1 &
pids+=($!)
window_named "brief.txt" >/dev/null || fail "the saved file does not open"
sleep 2
import -window root "$work/reopened.png"
echo "ok: opened again"
exit 0
