#!/usr/bin/env bash
# End to end: "Metafile einfügen..." and "Auswahl exportieren..." in the real program on an X
# server with a window manager.
#   insert_and_export_metafile.sh PROGRAM QUILLTOOL WMF WORK_FOLDER [LSAN_SUPPRESSIONS]
# Ctrl+3 opens the dialog, the WMF is chosen by typing its path, and the picture appears (the
# colour of the arrow's face shows on the screen); the selected picture is exported through the file menu as a
# WMF file, which quilltool reads and plays again.
# Exit status 77 (skipped) when an X tool or the corpus file is missing.
set -uo pipefail

program=$1
quilltool=$2
wmf=$3
work=$4
suppressions=${5:-}

. "$(dirname "$0")/../e2e/x_session.sh"
require_tools Xvfb openbox xdotool setxkbmap import convert
[[ -f "$wmf" ]] || { echo "SKIP: corpus file $wmf is missing"; exit 77; }
start_x_session 1024x768x24

# Waits until a screen pixel inside the box (x0, y0)-(x1, y1) has the colour of the arrow's face.
wait_for_face() {
    local x0=$1 y0=$2 x1=$3 y1=$4
    for _ in $(seq 1 100); do
        import -window root "$work/screen.png" 2>/dev/null
        if convert "$work/screen.png" -crop "$((x1 - x0))x$((y1 - y0))+$x0+$y0" +repage \
            -fill black +opaque "rgb(250,148,147)" -fill white -opaque "rgb(250,148,147)" -format "%[fx:maxima.r]" info: 2>/dev/null |
            grep -q '^1'; then
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Waits until the file exists and is not empty.
wait_for_file() {
    for _ in $(seq 1 100); do
        [[ -s "$1" ]] && return 0
        sleep 0.1
    done
    return 1
}

"$program" >"$work/program.log" 2>&1 &
pids+=($!)
frame=$(window_named "Quillset - \(Ohne Namen\) 1") || fail "no document window"
xdotool windowactivate --sync "$frame" 2>/dev/null

xdotool key ctrl+3
dialog=$(window_named "Meta File einfügen") || fail "Ctrl+3 opened no dialog"
xdotool windowactivate --sync "$dialog" 2>/dev/null
xdotool type --delay 20 "$wmf"
xdotool key Return
wait_for_face 0 0 1024 768 || fail "the picture does not appear"
import -window root "$work/inserted.png"
echo "ok: the metafile is on the page"

exported="$work/Pfeil"
xdotool windowactivate --sync "$frame" 2>/dev/null
xdotool key alt+d
xdotool key x
save=$(window_named "Metafile sichern als") || fail "the export asks for no name"
xdotool windowactivate --sync "$save" 2>/dev/null
xdotool type --delay 20 "$exported"
xdotool key Return
wait_for_file "$exported.WMF" || fail "no exported file"
"$quilltool" metafile --width 200 "$exported.WMF" "$work/again.png" >"$work/quilltool.log" 2>&1 ||
    fail "the exported file does not play: $(cat "$work/quilltool.log")"
red=$(convert "$work/again.png" -fill black +opaque "rgb(250,148,147)" -fill white -opaque "rgb(250,148,147)" -format "%[fx:maxima.r]" info:)
[[ "$red" == 1* ]] || fail "the exported picture lost the arrow's face"
echo "ok: exported as WMF and played again"
exit 0
