# The X session of the end-to-end scripts, sourced by each of them after it has set `work` (its
# folder) and `suppressions` (the leak suppressions file, may be empty):
#   require_tools TOOL...     exits 77 (skipped) when one is missing
#   start_x_session SCREEN    Xvfb at a free display with openbox and a German keyboard
# and the helpers fail, window_named, window_matching, pixel and drag.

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
    local screen=$1 number
    rm -rf "$work"
    mkdir -p "$work/config"
    export QUILLSET_CONFIG_DIR="$work/config"
    export QT_QPA_PLATFORM=xcb
    unset WAYLAND_DISPLAY
    export LSAN_OPTIONS="suppressions=$suppressions:${LSAN_OPTIONS:-}"
    # A free display: the server writes the number it took.
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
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
    # The window manager is up once it names its check window on the root window; it is started
    # again when it could not reach the new server (on a machine busy with other X servers).
    local wm=$! _
    for _ in $(seq 1 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        if ! kill -0 "$wm" 2>/dev/null; then
            openbox >>"$work/openbox.log" 2>&1 &
            wm=$!
            pids+=($wm)
        fi
        sleep 0.1
    done
    setxkbmap de || fail "setxkbmap de"
    sleep 1
}

# Waits until a window with exactly this title is mapped; prints its id.
window_named() {
    window_matching "^$1\$"
}

# Waits until a window whose title matches the pattern is mapped; prints its id.
window_matching() {
    local pattern=$1 id
    for _ in $(seq 1 400); do
        id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n1)
        if [[ -n "$id" ]]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# The colour of a screen pixel as "r,g,b".
pixel() {
    import -window root "$work/probe.png" 2>/dev/null
    convert "$work/probe.png" -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]" info:
}

# Presses at the first point, moves in steps to the second and releases there.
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
    sleep 0.7
}
