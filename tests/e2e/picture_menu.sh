#!/usr/bin/env bash
# End to end: a picture from the corpus is imported ("Bild einfügen...", Ctrl+4), selected
# (Ctrl+A), inverted through the "Bild" menu by its keys (Alt+I, I) and the document saved
# (Ctrl+S); the page exported from the saved file shows the picture's pixels inverted. Undo
# (Alt+Backspace) and saving again bring the first page back exactly.
#   picture_menu.sh PROGRAM QUILLTOOL WORK_FOLDER CORPUS [LSAN_SUPPRESSIONS]
# Exit status 77 (skipped) when the X tools or the corpus are missing.
set -uo pipefail

program=$1
quilltool=$2
work=$3
corpus=$4
suppressions=${5:-}

. "$(dirname "$0")/x_session.sh"
picture="$corpus/bmp/bmpsuite/g/rgb24.bmp"
if [[ ! -f "$picture" ]]; then
    echo "SKIP: the corpus is not there ($picture)"
    exit 77
fi
# The file dialog goes to the folder of a path with ".." in it instead of taking the file.
picture=$(realpath "$picture")
require_tools Xvfb openbox xdotool setxkbmap import convert compare
start_x_session 1024x768x24

document="$work/bild.dtp"

# Waits until the file exists with a modification time other than $2 ("" for any).
file_written() {
    local file=$1 before=$2
    for _ in $(seq 1 300); do
        if [[ -s "$file" ]]; then
            local now
            now=$(stat -c %y "$file")
            [[ "$now" != "$before" ]] && return 0
        fi
        sleep 0.1
    done
    return 1
}
# Waits until the document holds a bitmap object (the import is placed).
holds_bitmap() {
    for _ in $(seq 1 100); do
        "$quilltool" info "$document" 2>/dev/null | grep -q '"bitmap"' && return 0
        sleep 0.1
    done
    return 1
}
# Waits until two screenshots in a row are the same (a dialog has listed its folder).
screen_settled() {
    import -window root "$work/settle-a.png" 2>/dev/null
    for _ in $(seq 1 50); do
        sleep 0.1
        import -window root "$work/settle-b.png" 2>/dev/null
        local differ
        differ=$(compare -metric AE "$work/settle-a.png" "$work/settle-b.png" null: 2>&1)
        [[ "${differ%% *}" == 0 ]] && return 0
        mv "$work/settle-b.png" "$work/settle-a.png"
    done
    return 1
}
dialog_open() {
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1
}
# Opens a file dialog with the key and chooses the file: the folder first (the dialog goes
# there and lists it), then the name, which the dialog takes once it has listed the folder.
# When the dialog stays, it is cancelled and opened again.
choose_file() {
    local key=$1 title=$2 path=$3 dialog
    for _ in 1 2 3 4 5; do
        to_frame
        xdotool key --clearmodifiers "$key"
        dialog=$(window_named "$title") || fail "the dialog \"$title\" did not open"
        xdotool windowactivate --sync "$dialog" >/dev/null 2>&1
        xdotool key --clearmodifiers alt+n ctrl+a # "Datei&name": the name field, all of it
        xdotool type --delay 20 "$(dirname "$path")/"
        xdotool key Return
        screen_settled
        xdotool key --clearmodifiers alt+n ctrl+a
        xdotool type --delay 20 "$(basename "$path")"
        screen_settled
        xdotool key Return
        for _ in $(seq 1 30); do
            dialog_open "$title" || return 0
            sleep 0.1
        done
        for _ in 1 2 3; do
            dialog_open "$title" || break
            xdotool key Escape
            for _ in $(seq 1 10); do
                dialog_open "$title" || break
                sleep 0.1
            done
        done
    done
    fail "the dialog \"$title\" did not take $path"
}
# Makes the document window active again after a dialog: asked through the window manager,
# and when that is not enough, by a click on an empty part of the page, as a user would.
to_frame() {
    local i
    for i in $(seq 1 100); do
        [[ "$(xdotool getactivewindow 2>/dev/null)" == "$frame" ]] && return 0
        if ((i % 20 == 10)); then
            xdotool mousemove 400 650 click 1
        else
            xdotool windowactivate "$frame" >/dev/null 2>&1
        fi
        sleep 0.1
    done
    fail "the document window could not be activated"
}
# Exports page 1 of the saved document as PNG into the folder.
export_page() {
    rm -rf "$1"
    mkdir -p "$1"
    env -u DISPLAY "$program" --export-png "$1" --page 1 "$document" >"$work/export.log" 2>&1 ||
        fail "the page export failed: $(cat "$work/export.log")"
    [[ -f "$1/page-001.png" ]] || fail "no page was exported"
}

"$program" >"$work/program.log" 2>&1 &
program_pid=$!
pids+=($program_pid)
frame=$(window_named "Quillset - \(Ohne Namen\) 1") || fail "the document window did not appear"
to_frame

choose_file ctrl+4 "Bild einfügen" "$picture"
choose_file ctrl+s "Dokument sichern als" "$document"
file_written "$document" "" || fail "the document was not saved"
holds_bitmap || fail "the saved document holds no picture"
export_page "$work/before"
to_frame

xdotool key --clearmodifiers ctrl+a
xdotool key --clearmodifiers alt+i
xdotool key --clearmodifiers i
stamp=$(stat -c %y "$document")
xdotool key --clearmodifiers ctrl+s
file_written "$document" "$stamp" || fail "the inverted picture was not saved"
export_page "$work/after"

# Every pixel is unchanged (outside the picture) or inverted, except where the page shows
# through: new pictures take white as transparent, so white turned black appears where the page
# showed, and black turned white lets the page (light grey) show.
b="$work/before/page-001.png" a="$work/after/page-001.png"
page=$(convert "$b" -format "%[fx:p{0,0}.r]" info:) # the page's colour in its corner
convert "$b" -negate "$work/negated.png"
worst=$(convert "$b" "$a" "$work/negated.png" -fx "
    g = $page;
    through = (abs(u.r-g) < 0.003 && abs(u.g-g) < 0.003 && abs(u.b-g) < 0.003) ||
              (abs(v.r-g) < 0.003 && abs(v.g-g) < 0.003 && abs(v.b-g) < 0.003);
    (abs(v-u) < 0.003 || abs(v-u[2]) < 0.003 || through) ? 0 : 1" \
    -format "%[fx:int(255*maxima)]" info:)
[[ "$worst" == 0 ]] || fail "pixels changed other than by inversion"
changed=$(compare -metric AE "$b" "$a" null: 2>&1)
[[ "${changed%% *}" -ge 2000 ]] || fail "only $changed pixels changed"
echo "ok: Bild > Invertieren inverted $changed pixels of the page"

stamp=$(stat -c %y "$document")
xdotool key --clearmodifiers alt+BackSpace
xdotool key --clearmodifiers ctrl+s
file_written "$document" "$stamp" || fail "the document after undo was not saved"
export_page "$work/undone"
left=$(compare -metric AE "$b" "$work/undone/page-001.png" null: 2>&1)
[[ "${left%% *}" == 0 ]] || fail "undo left $left pixels changed"
echo "PASS: imported, inverted through the Bild menu, saved; undo restored the page"
