#!/usr/bin/env bash
# The real window under a window manager on a private X server:
#   - its frame, as the window manager draws it (_NET_FRAME_EXTENTS around
#     the client), centred on the screen within 2 px of
#     ((screen - frame) div 2);
#   - a sizeable frame with minimise and close, as _NET_WM_ALLOWED_ACTIONS
#     has them, and no maximise: no such action under xfwm4, and under
#     openbox, which offers it to every sizeable window, a request that
#     leaves the window where it was;
#   - the Information dialog wide enough for its title.
# Usage: window_wm.sh NDS_CALC LOCALE_DIR openbox|xfwm4
# Exit status: 0 passed, 77 no X server available (skipped), anything else failed.
set -euo pipefail

app=$1
localeDir=$2
wm=$3
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"

sessionInit
# Not the size of the other tests, so that a position right by accident
# there is wrong here.
xvfbScreen=1024x768x24
startXvfb
requireTools xdotool xprop xwininfo
startDbus
startWm "$wm"
startApp

# Left, right, top, bottom, once the window manager has framed the window.
frameExtents() {
    timeout 5 xprop -id "$window" -notype _NET_FRAME_EXTENTS 2>/dev/null |
        sed -n 's/^_NET_FRAME_EXTENTS = \([0-9, ]*\)$/\1/p' | tr -d ,
}
framed() { [ -n "$(frameExtents)" ]; }
waitUntil framed || fail "$wm did not frame the window"

# The window may still move once it knows its frame: wait until it rests.
lastGeometry=
resting() {
    local now
    now="$(clientGeometry "$window") $(frameExtents)"
    [ "$now" = "$lastGeometry" ] && return 0
    lastGeometry=$now
    sleep 0.2
    return 1
}
waitUntil resting || fail "the window does not come to rest"
read -r cx cy cw ch left right top bottom <<<"$lastGeometry"
read -r _ _ screenW screenH < <(clientGeometry root)
frameX=$((cx - left)) frameY=$((cy - top))
frameW=$((cw + left + right)) frameH=$((ch + top + bottom))
wantX=$(((screenW - frameW) / 2)) wantY=$(((screenH - frameH) / 2))
((wantX < 0)) && wantX=0
((wantY < 0)) && wantY=0
echo "$wm: frame ${frameW}x${frameH} at $frameX,$frameY (extents $left $right $top $bottom), screen ${screenW}x${screenH}"
if ((frameX < wantX - 2 || frameX > wantX + 2 || frameY < wantY - 2 || frameY > wantY + 2)); then
    softFail "$wm: the frame is at $frameX,$frameY; centred it is at $wantX,$wantY"
else
    echo "ok: $wm: the frame is centred (at $frameX,$frameY, centre $wantX,$wantY)"
fi

actions=$(timeout 5 xprop -id "$window" -notype _NET_WM_ALLOWED_ACTIONS 2>/dev/null || true)
if [ "$wm" = openbox ]; then
    # openbox offers maximising to every window whose size is not fixed, and
    # a fixed size would take the sizeable frame away; so the window refuses
    # to be maximised instead. Asked as the button asks, it stays as it was.
    requireTools wmctrl
    before=$(clientGeometry "$window")
    timeout 5 wmctrl -i -r "$window" -b add,maximized_vert,maximized_horz
    sleep 0.5
    lastGeometry=
    waitUntil resting || fail "the window does not come to rest after a maximise request"
    after=$(clientGeometry "$window")
    if [ "$after" = "$before" ]; then
        echo "ok: $wm: a maximise request leaves the window at $after"
    else
        softFail "$wm: a maximise request moved the window from $before to $after"
    fi
else
    for action in MAXIMIZE_HORZ MAXIMIZE_VERT; do
        case "$actions" in
        *"_NET_WM_ACTION_$action"*) softFail "$wm offers $action, so a maximise button: $actions" ;;
        *) echo "ok: $wm: no $action" ;;
        esac
    done
fi
for action in RESIZE MINIMIZE CLOSE; do
    case "$actions" in
    *"_NET_WM_ACTION_$action"*) echo "ok: $wm: $action allowed" ;;
    *) softFail "$wm does not allow $action: $actions" ;;
    esac
done

# --- Dialog titles are shown whole -----------------------------------------------
# The title "Information" as this window manager draws it on a wide window
# (xmessage's) is the part of the title bar that differs from the same
# window titled " ". The dialog's title bar must hold that picture: a title
# shortened to "Infor…tion" does not.
frameOf() {
    local id=$1 cx cy cw ch l r t
    read -r cx cy cw ch < <(clientGeometry "$id")
    read -r l r t _ < <(timeout 5 xprop -id "$id" -notype _NET_FRAME_EXTENTS |
        sed -n 's/^_NET_FRAME_EXTENTS = \([0-9, ]*\)$/\1/p' | tr -d ,)
    echo $((cx - l)) $((cy - t)) $((cw + l + r)) "$t"
}
# titleBar FILE WINDOW: a picture of the window's title bar, once it rests
# with the focus.
titleBar() {
    local file=$1 id=$2 x y w h
    window=$id
    waitUntil framed || fail "$wm did not frame window $id"
    lastGeometry=
    waitUntil resting || fail "window $id does not come to rest"
    read -r x y w h < <(frameOf "$id")
    crop "$file" "$x" "$y" "$w" "$h"
}
mainWindow=$window
referenceBar() {
    local file=$1 title=$2 pid id
    # xmessage sets no _NET_WM_PID: it is found by its resource name.
    xmessage -name nds-reference -geometry 480x60+0+0 -title "$title" -buttons '' \
        'nds reference' >/dev/null 2>&1 &
    pid=$!
    id=$(xdo search --sync --onlyvisible --classname '^nds-reference$' | head -n 1) || true
    [ -n "$id" ] || fail "xmessage did not show"
    xdo windowfocus --sync "$id"
    titleBar "$file" "$id"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    referenceGone() { ! xdo search --onlyvisible --classname '^nds-reference$' >/dev/null 2>&1; }
    waitUntil referenceGone || fail "xmessage did not go"
}
requireTools xmessage compare convert
referenceBar "$work/titled.png" Information
referenceBar "$work/untitled.png" " "
# Where the two differ: the text, as a box "WxH+X+Y".
textBox=$(compare "$work/titled.png" "$work/untitled.png" -compose src -highlight-color white \
    -lowlight-color black png:- 2>/dev/null | convert png:- -format '%@' info:) || true
[[ "$textBox" =~ ^[0-9]+x[0-9]+\+[0-9]+\+[0-9]+$ ]] || fail "$wm draws no title text on xmessage"
convert "$work/titled.png" -crop "$textBox" +repage "$work/title-text.png"

window=$mainWindow
xdo windowfocus --sync "$window"
xdo key End shift+Home BackSpace Return
dialog=$(xdo search --sync --onlyvisible --name '^Information$' | head -n 1) || true
[ -n "$dialog" ] || fail "no Information dialog for an empty box"
titleBar "$work/dialog.png" "$dialog"
found=$(compare -metric AE -fuzz 5% -subimage-search "$work/dialog.png" "$work/title-text.png" \
    null: 2>&1 || true)
if [ "${found%% *}" = 0 ]; then
    echo "ok: $wm: the Information dialog shows its whole title"
else
    softFail "$wm: the Information dialog's title is not shown whole ($(cut -d ' ' -f 3 < <(frameOf "$dialog")) px wide frame)"
fi
timeout 5 xdotool key --window "$dialog" Return 2>/dev/null || true

stopApp || true
finish "window test under $wm passed"
