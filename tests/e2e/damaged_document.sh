#!/usr/bin/env bash
# End to end: a document cut off after its page sections (no index, no tail), named *.DTP, is
# opened on the command line. The program says so and offers the intact pages; after "Ja" they
# show in a new unnamed document, and Ctrl+S asks for a name instead of writing over the file.
# The damaged file must be unchanged on disk at the end.
#   damaged_document.sh PROGRAM WORK_FOLDER [LSAN_SUPPRESSIONS]
# Exit status 77 (skipped) when Xvfb, openbox, xdotool, setxkbmap or ImageMagick is missing.
set -uo pipefail

program=$1
work=$2
suppressions=${3:-}

. "$(dirname "$0")/x_session.sh"
require_tools Xvfb openbox xdotool setxkbmap import cmp
start_x_session 1024x768x24

# One section chain holding one object record: tag 3, then the 40-byte record (id, group, type,
# bounds 1000 1000 5000 4000, the rest zero). Its type word comes as two escaped bytes.
section() {
    printf '\x00\x00\x32\x00\x00\x00'                 # reserved word, 50 bytes used
    printf '\x02\x00\x00\x00\x03\x00'                 # the tag item: 3
    printf '\x28\x00\x00\x00'                         # the record item: 40 bytes
    printf "$1"'\x00\x00\x00\x00'"$2"
    printf '\xe8\x03\x00\x00\xe8\x03\x00\x00\x88\x13\x00\x00\xa0\x0f\x00\x00'
    printf '\x00%.0s' $(seq 1 14)
    printf '\x00\x00\x00\x00'                         # terminator
}
damaged="$work/Brief.DTP"
{
    printf '\x1a\x00'
    printf '\x3c\x00\x00\x00'; section '\x01\x00\x00\x00' '\x96\x01'   # a rectangle
    printf '\x3c\x00\x00\x00'; section '\x02\x00\x00\x00' '\x9c\x01'   # an ellipse
} >"$damaged"
cp "$damaged" "$work/original.bin"

"$program" "$damaged" >"$work/program.log" 2>&1 &
program_pid=$!
pids+=($program_pid)

# The question comes first: a message box titled "Quillset" like the strip, but taller than the
# strip's 20 pixels. "Ja" is its default button.
question_box() {
    local id height
    for id in $(xdotool search --onlyvisible --name '^Quillset$' 2>/dev/null); do
        height=$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p')
        if [[ -n "$height" && "$height" -gt 40 ]]; then
            echo "$id"
            return 0
        fi
    done
    return 1
}
document=""
for _ in $(seq 1 300); do
    document=$(xdotool search --onlyvisible --name "Ohne Namen" 2>/dev/null | head -n1)
    [[ -n "$document" ]] && break
    if box=$(question_box); then
        xdotool windowactivate --sync "$box" 2>/dev/null
        xdotool key --clearmodifiers Return 2>/dev/null
    fi
    sleep 0.1
done
[[ -n "$document" ]] || fail "the recovered document did not open"
echo "recovered document: $document ($(xdotool getwindowname "$document"))"
cmp -s "$damaged" "$work/original.bin" || fail "opening changed the damaged file"

# Ctrl+S asks for a name: the save dialog appears; cancelling it writes nothing.
xdotool windowactivate --sync "$document" 2>/dev/null || xdotool windowfocus "$document"
xdotool key ctrl+s
dialog=$(window_named "Dokument sichern als") || fail "Ctrl+S did not ask for a name"
echo "save dialog: $dialog"
xdotool key --window "$dialog" Escape
for _ in $(seq 1 100); do
    xdotool search --onlyvisible --name "^Dokument sichern als\$" >/dev/null 2>&1 || break
    sleep 0.1
done
cmp -s "$damaged" "$work/original.bin" || fail "Ctrl+S changed the damaged file"
grep -q "AddressSanitizer\|runtime error" "$work/program.log" && fail "sanitizer report: $work/program.log"
echo "ok: the damaged file is unchanged"
exit 0
