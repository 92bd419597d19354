# The X session of the end-to-end scripts, sourced by each of them after it has set `work` (its
# folder) and `suppressions` (the leak suppressions file, may be empty):
#   require_tools TOOL...     exits 77 (skipped) when one is missing
#   start_x_session SCREEN    Xvfb at a free display with openbox and a German keyboard
# and the helpers fail, wait_until, wait_for_rest, step, wait_active, window_named,
# window_matching, dialog_named, pixel, pixel_is, pixel_not, file_holds and drag.
#
# The scripts never wait for a fixed time: after each action they wait, with a generous
# deadline, for what the action must bring about (a window, a title, a pixel, a file, the
# screen at rest), so that a busy machine only makes them slower. Short pauses between the
# events of one gesture (a drag, a double click) pace the input; they wait for nothing.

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

# Runs the command (or, given one text, that shell text) until it succeeds; false after
# $E2E_DEADLINE seconds (default 60).
wait_until() {
    local end=$((SECONDS + ${E2E_DEADLINE:-60}))
    if (($# == 1)); then
        until eval "$1" >/dev/null 2>&1; do
            ((SECONDS < end)) || return 1
            sleep 0.2
        done
        return 0
    fi
    until "$@"; do
        ((SECONDS < end)) || return 1
        sleep 0.2
    done
}

require_tools() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIP: $tool is not installed (tools/install-deps --tests installs it)"
            exit 77
        fi
    done
}

start_x_session() {
    local screen=$1 attempt
    require_tools Xvfb openbox xdotool setxkbmap xprop
    rm -rf "$work"
    mkdir -p "$work/config"
    export QUILLSET_CONFIG_DIR="$work/config"
    export QT_QPA_PLATFORM=xcb
    unset WAYLAND_DISPLAY
    export LSAN_OPTIONS="suppressions=$suppressions:${LSAN_OPTIONS:-}"
    # Servers started at the same moment elsewhere may race for a display number: a session
    # that does not come up is started again on another one.
    for attempt in 1 2 3; do
        try_x_session "$screen" && return 0
        cleanup
        pids=()
    done
    fail "no X session with a window manager came up"
}

try_x_session() {
    local screen=$1 number server
    : >"$work/display"
    # A free display: the server writes the number it took.
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    server=$!
    pids+=($server)
    E2E_DEADLINE=10 wait_until test -s "$work/display"
    number=$(head -n1 "$work/display")
    [[ -n "$number" ]] || return 1
    export DISPLAY=":$number"
    # The server takes connections a moment after it has told its number.
    wait_until "xprop -root _NET_ACTIVE_WINDOW || xdpyinfo" || return 1
    kill -0 "$server" 2>/dev/null || return 1
    openbox >"$work/openbox.log" 2>&1 &
    pids+=($!)
    # The window manager is up once it names its check window on the root window; it is started
    # again when it could not reach the new server (on a machine busy with other X servers).
    local wm=$! end=$((SECONDS + 20))
    until window_manager_running; do
        ((SECONDS < end)) || return 1
        if ! kill -0 "$wm" 2>/dev/null; then
            openbox >>"$work/openbox.log" 2>&1 &
            wm=$!
            pids+=($wm)
        fi
        sleep 0.1
    done
    setxkbmap de || fail "setxkbmap de"
    wait_until german_keyboard || fail "the German keyboard is not set"
}

# Openbox names its check window on the root window once it manages the screen.
window_manager_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
}
german_keyboard() {
    setxkbmap -query 2>/dev/null | grep -q "^layout: *de"
}

# Waits until the screen has stopped changing (two screenshots in a row alike): the program
# has taken the input before and painted what follows from it. The last screenshot is left
# in $work/rest.png.
wait_for_rest() {
    local previous="" now end=$((SECONDS + ${E2E_DEADLINE:-60}))
    while ((SECONDS < end)); do
        xdotool sync 2>/dev/null
        import -window root "$work/rest.png" 2>/dev/null
        now=$(md5sum <"$work/rest.png")
        [[ "$now" == "$previous" ]] && return 0
        previous=$now
    done
    return 1
}

# Runs the command (an input), then waits until the screen has changed from what it showed
# before (for at most 3 seconds: some input changes nothing) and has come to rest.
step() {
    import -window root "$work/before.png" 2>/dev/null
    local before now
    before=$(md5sum <"$work/before.png")
    "$@"
    for _ in $(seq 1 15); do
        xdotool sync 2>/dev/null
        import -window root "$work/rest.png" 2>/dev/null
        now=$(md5sum <"$work/rest.png")
        [[ "$now" != "$before" ]] && break
    done
    wait_for_rest
}

# Waits until the window is the active one.
is_active() {
    [[ "$(xdotool getactivewindow 2>/dev/null)" == "$1" ]]
}
wait_active() {
    wait_until is_active "$1"
}

# Waits until a window with exactly this title is mapped; prints its id.
window_named() {
    window_matching "^$1\$"
}

# Waits until a window whose title matches the pattern is mapped; prints its id.
window_matching() {
    local pattern=$1 id end=$((SECONDS + ${E2E_DEADLINE:-60}))
    while ((SECONDS < end)); do
        id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n1)
        if [[ -n "$id" ]]; then
            echo "$id"
            return 0
        fi
        sleep 0.2
    done
    return 1
}

# Waits until a dialog (a message box, a dialog box) with exactly this title is mapped; prints
# its id. Message boxes share their title with the program's strip, so the window type tells.
dialog_named() {
    local title=$1 id end=$((SECONDS + ${E2E_DEADLINE:-60}))
    while ((SECONDS < end)); do
        for id in $(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null); do
            if xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.2
    done
    return 1
}

# True once no visible window has exactly this title.
window_gone() {
    ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1
}

# The colour of a screen pixel as "r,g,b".
pixel() {
    import -window root "$work/probe.png" 2>/dev/null
    convert "$work/probe.png" -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]" info:
}
# True when the pixel is (or is not) the colour "r,g,b": for wait_until.
pixel_is() { [[ $(pixel "$1" "$2") == "$3" ]]; }
pixel_not() { [[ $(pixel "$1" "$2") != "$3" ]]; }

# True when the file holds this text (trailing line ends aside, as $(...) drops them from
# both): for wait_until.
file_holds() {
    [[ -f "$1" && "$(cat "$1")" == "$2" ]]
}

# Presses at the first point, moves in steps to the second and releases there. The pauses
# pace the gesture as a hand would; what the drag does is for the caller to wait for.
drag() {
    local x0=$1 y0=$2 x1=$3 y1=$4 i
    xdotool mousemove "$x0" "$y0"
    sleep 0.2
    xdotool mousedown 1
    for i in 1 2 3 4 5 6 7 8; do
        xdotool mousemove $((x0 + (x1 - x0) * i / 8)) $((y0 + (y1 - y0) * i / 8))
        sleep 0.05
    done
    xdotool mouseup 1
}
