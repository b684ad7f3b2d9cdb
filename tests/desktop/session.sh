# Sourced by the window tests: a private desktop session for one test, which
# starts an X server, and on request a D-Bus session with the accessibility
# bus and a window manager, and stops all of it on exit, whatever happens.
#
#   sessionInit              temp folder, traps (call first)
#   startXvfb                X server on a free display, of $xvfbScreen if
#                            set; sets DISPLAY; exit 77 when none can start
#   startDbus                session bus (the accessibility bus and its
#                            registry are started on it on demand)
#   startWm openbox|xfwm4    window manager, waited for until it manages
#   startApp [VAR=value...] [-- ARGS...]
#                            the window with the ru_RU locale; sets appPid and
#                            window (waits for a window titled $appTitle)
#   stopApp                  ends the window if it is still there
#   atspi ARGS...            tests/desktop/atspi.py against the window
#   requireTools TOOL...     fails unless each is installed
#   clientGeometry WINDOW    "x y width height" of a window (or of root)
#   crop FILE X Y W H        a screenshot of a rectangle of the screen
#   pixelsDiffering A B      how many pixels two pictures differ in
#   waitUntil CMD...         retries CMD for up to 10 s
#   waitFor SECONDS CMD...   the same for up to SECONDS
#   fail MESSAGE             fails the test at once, with the logs
#   softFail MESSAGE         counts a failed check and goes on
#   finish MESSAGE           exits 1 after failed checks, else prints MESSAGE
#
# Needs app (the program) and localeDir (a compiled ru_RU.UTF-8) set by the
# test before startApp.
# shellcheck disable=SC2154 # app and localeDir are the sourcing test's
# shellcheck disable=SC2317 # the functions that waitUntil calls

sessionDir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=
sessionPids=()
appPid=
window=
appTitle='^НДС$'

sessionCleanup() {
    local status=$? i
    if [ -n "$appPid" ]; then kill "$appPid" 2>/dev/null || true; fi
    # In reverse order: the window manager before its X server.
    for ((i = ${#sessionPids[@]} - 1; i >= 0; i--)); do
        kill "${sessionPids[i]}" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    if [ "$status" -ne 0 ] && [ "$status" -ne 77 ] && [ -n "$work" ]; then
        local log
        for log in "$work"/*.log; do
            [ -s "$log" ] || continue
            echo "--- $(basename "$log") ---" >&2
            tail -n 30 "$log" >&2
        done
    fi
    [ -z "$work" ] || rm -rf "$work"
    exit "$status"
}

sessionInit() {
    work=$(mktemp -d)
    trap sessionCleanup EXIT
    trap 'exit 1' INT TERM HUP PIPE
    # Everything a client writes (the accessibility bus's socket, xfconf's
    # settings, Qt's runtime folder) stays in the test's folder.
    export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A check that fails the test but lets it go on to the next one, so that one
# run names every fault; finish ends the test with them.
failures=0
softFail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "$1"
}

# Every X client call is bounded: a window that never appears fails the test
# instead of hanging it.
xdo() { timeout 10 xdotool "$@"; }

# Runs a command until it succeeds; gives up after 10 s (generous: a loaded CI
# machine running the sanitizer build is slow, a healthy run takes no wait).
waitUntil() { waitFor 10 "$@"; }
# The same with a limit in seconds, for a change that may rightly never come.
waitFor() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.02
    done
}

requireTools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed"
    done
}

startXvfb() {
    if ! command -v Xvfb >/dev/null 2>&1; then
        echo "SKIP: Xvfb is not installed" >&2
        exit 77
    fi
    # -displayfd lets the server pick a free display itself, so parallel runs
    # and a desktop session on :0 cannot collide with this one.
    # -noreset: the server would otherwise reset whenever its last client
    # leaves, and lose the resources and properties set for the next one.
    Xvfb -displayfd 3 -screen 0 "${xvfbScreen:-1280x1024x24}" -dpi 96 -nolisten tcp -noreset \
        3>"$work/display" >"$work/xvfb.log" 2>&1 &
    local pid=$!
    sessionPids+=("$pid")
    xvfbReady() { [ -s "$work/display" ] || ! kill -0 "$pid" 2>/dev/null; }
    waitUntil xvfbReady || true
    if [ ! -s "$work/display" ]; then
        echo "SKIP: Xvfb did not start:" >&2
        cat "$work/xvfb.log" >&2
        exit 77
    fi
    DISPLAY=:$(head -n 1 "$work/display")
    export DISPLAY
}

startDbus() {
    requireTools dbus-daemon
    local out
    out=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1) ||
        fail "dbus-daemon did not start"
    DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$out")
    export DBUS_SESSION_BUS_ADDRESS
    # The services it starts on demand (at-spi-bus-launcher, xfconfd) end
    # with their bus.
    sessionPids+=("$(sed -n 2p <<<"$out")")
}

# Root window property that an EWMH window manager sets once it manages.
wmRunning() { timeout 2 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

startWm() {
    local wm=$1
    requireTools "$wm"
    case "$wm" in
    # The system's rc.xml: XDG_CONFIG_HOME has none.
    openbox) openbox --sm-disable >"$work/wm.log" 2>&1 & ;;
    # xfwm4 keeps its settings in xfconf, reached through the session bus.
    xfwm4) xfwm4 --compositor=off --sm-client-disable >"$work/wm.log" 2>&1 & ;;
    *) fail "unknown window manager $wm" ;;
    esac
    sessionPids+=("$!")
    waitUntil wmRunning || fail "$wm did not start"
}

startApp() {
    local vars=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        vars+=("$1")
        shift
    done
    [ $# -eq 0 ] || shift
    env QT_QPA_PLATFORM=xcb LOCPATH="$localeDir" LC_ALL=ru_RU.UTF-8 "${vars[@]}" \
        "$app" "$@" >>"$work/app.log" 2>&1 &
    appPid=$!
    window=$(xdo search --sync --onlyvisible --name "$appTitle" | head -n 1) || true
    [ -n "$window" ] || fail "no window titled $appTitle appeared"
    # A bare X server has no window manager to hand out the focus: keys sent
    # before this are lost.
    xdo windowfocus --sync "$window"
}

# Ends the window; returns its exit status.
stopApp() {
    [ -n "$appPid" ] || return 0
    kill "$appPid" 2>/dev/null || true
    local status=0
    wait "$appPid" 2>/dev/null || status=$?
    appPid=
    return "$status"
}

# The AT-SPI client needs Debian's Python, for which python3-gi is built.
atspi() {
    /usr/bin/python3 "$sessionDir/atspi.py" --pid "$appPid" "$@"
}

# Geometry of a window (or of the screen: root) as "x y width height", its
# position on the screen.
clientGeometry() {
    local which=(-id "$1")
    [ "$1" != root ] || which=(-root)
    timeout 5 xwininfo "${which[@]}" | awk '
        /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
        /^  Width:/ { w = $NF } /^  Height:/ { h = $NF }
        END { print x, y, w, h }'
}

# A screenshot of a rectangle of the screen: crop FILE X Y WIDTH HEIGHT.
crop() {
    timeout 10 import -window root -crop "${4}x${5}+${2}+${3}" +repage "$1"
}

# Prints the number of pixels in which two pictures differ.
pixelsDiffering() {
    local metric
    metric=$(compare -metric AE "$1" "$2" null: 2>&1 >/dev/null) || true
    printf '%s\n' "${metric%% *}"
}
