#!/usr/bin/env bash
# The program's command line without a display: the help, a wrong option, no display at all.
#   command_line.sh PROGRAM
set -uo pipefail
program=$1
failures=0
check() { # description, expected status, expected text, command...
    local what=$1 status=$2 text=$3
    shift 3
    local output
    output=$("$@" 2>&1)
    local got=$?
    if [[ $got -ne $status ]]; then
        echo "FAIL: $what: status $got, expected $status"; failures=$((failures + 1))
    elif [[ "$output" != *"$text"* ]]; then
        echo "FAIL: $what: output lacks '$text':"; echo "$output"; failures=$((failures + 1))
    else
        echo "ok: $what"
    fi
}
headless=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM QUILLSET_CONFIG_DIR="$(mktemp -d)")
check "--help lists the options" 0 "--quit-when-shown" "${headless[@]}" "$program" --help
check "a wrong option" 2 "unbekannte Option '--gibtsnicht'" "${headless[@]}" "$program" --gibtsnicht
check "two files" 2 "nur eine Datei" "${headless[@]}" "$program" a.dtp b.dtp
check "no display" 1 "Keine grafische Anzeige gefunden" "${headless[@]}" "$program"
check "no display, one line" 1 "'quillset --help'" "${headless[@]}" "$program" brief.dtp
check "X11 asked for without a display" 1 "Keine grafische Anzeige" \
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$program"
# --quit-when-shown ends by itself, also with a text longer than its page box (whose growing box
# must not leave a question nobody answers).
texts=$(mktemp -d)
for _ in $(seq 1 120); do printf 'Ein Satz aus ein paar Wörtern, der sich oft wiederholt.\r\n'; done \
    >"$texts/lang.txt"
check "--quit-when-shown with a long text file" 0 "" \
    env QT_QPA_PLATFORM=offscreen QUILLSET_CONFIG_DIR="$texts/config" \
    timeout 60 "$program" --quit-when-shown "$texts/lang.txt"
rm -rf "$texts"
exit $((failures > 0))
