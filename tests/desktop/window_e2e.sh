#!/usr/bin/env bash
# Drives the real calculator window on a private X server the way a person
# would: types 1180 and Enter, copies each of the six boxes out through the
# clipboard, then empties the input box and checks the "Введите число!" dialog.
# Usage: window_e2e.sh NDS_CALC LOCALE_DIR [LOWER_PRECISION_LIB]
#   LOCALE_DIR holds a compiled ru_RU.UTF-8, which gives "," as separator.
#   LOWER_PRECISION_LIB, when given, is preloaded into a second start of the
#   window: it lowers the x87 precision before main, which the window must
#   undo before its first calculation.
# Exit status: 0 passed, 77 no X server available (skipped), anything else failed.
set -euo pipefail

app=$1
localeDir=$2
lowerPrecisionLib=${3:-}

if ! command -v Xvfb >/dev/null 2>&1; then
    echo "SKIP: Xvfb is not installed" >&2
    exit 77
fi
for tool in xdotool xclip xprop; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "FAIL: $tool is not installed" >&2
        exit 1
    }
done

# Without the locale the window would quietly use "." and every comparison
# below would fail for a reason that has nothing to do with the window.
separator=$(LOCPATH=$localeDir LC_ALL=ru_RU.UTF-8 locale decimal_point 2>/dev/null || true)
if [ "$separator" != "," ]; then
    echo "FAIL: no ru_RU.UTF-8 locale in $localeDir (decimal point '$separator')" >&2
    exit 1
fi

work=$(mktemp -d)
xvfbPid=
appPid=
cleanup() {
    local status=$?
    if [ -n "$appPid" ]; then kill "$appPid" 2>/dev/null || true; fi
    if [ -n "$xvfbPid" ]; then kill "$xvfbPid" 2>/dev/null || true; fi
    wait 2>/dev/null || true
    if [ "$status" -ne 0 ]; then
        echo "--- nds-calc output ---" >&2
        cat "$work/app.log" >&2 2>/dev/null || true
        echo "--- Xvfb output ---" >&2
        tail -n 20 "$work/xvfb.log" >&2 2>/dev/null || true
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Every X client call is bounded: a window that never appears fails the test
# instead of hanging it.
xdo() { timeout 10 xdotool "$@"; }

# Runs a command until it succeeds; gives up after 10 s (generous: a loaded CI
# machine running the sanitizer build is slow, a healthy run takes no wait).
waitUntil() {
    local deadline=$((SECONDS + 10))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.02
    done
}

# -displayfd lets the server pick a free display itself, so parallel runs and a
# desktop session on :0 cannot collide with this one.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
xvfbPid=$!
# Ready once it has named its display; a server that died stops the wait too.
xvfbReady() { [ -s "$work/display" ] || ! kill -0 "$xvfbPid" 2>/dev/null; }
waitUntil xvfbReady || true
[ -s "$work/display" ] || fail "Xvfb did not start"
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY
unset WAYLAND_DISPLAY

# On X11 a Qt message box's text can neither be selected nor copied (Qt's
# Ctrl+C copy of a box is not built for this platform), so the test gets it selectable
# through a style sheet handed to Qt on the command line; it touches nothing
# but message boxes. 11 = selectable by mouse (1) and keyboard (2) plus links
# by keyboard (8): without that last flag the label takes no Tab focus.
printf 'QMessageBox { messagebox-text-interaction-flags: 11; }\n' >"$work/e2e.qss"

# Starts the window (extra VAR=value arguments go to its environment) and
# gives it the focus; sets appPid and window.
startApp() {
    env QT_QPA_PLATFORM=xcb LOCPATH="$localeDir" LC_ALL=ru_RU.UTF-8 "$@" \
        "$app" -stylesheet "$work/e2e.qss" >>"$work/app.log" 2>&1 &
    appPid=$!
    window=$(xdo search --sync --onlyvisible --name '^НДС$' | head -n 1) ||
        fail "the window \"НДС\" did not appear"
    [ -n "$window" ] || fail "the window \"НДС\" did not appear"
    # A bare X server has no window manager to hand out the focus: keys sent
    # before this are lost.
    xdo windowfocus --sync "$window"
}

startApp

# Qt hands the window icon to X in every size it has; all six must be there.
iconSizes=$(timeout 10 xprop -id "$window" -notype 32c _NET_WM_ICON | awk '
    { sub(/^[^=]*= */, ""); n = split($0, v, /, */) }
    END { for (i = 1; i + 1 <= n; i += 2 + v[i] * v[i + 1]) printf "%sx%s ", v[i], v[i + 1] }')
for size in 16 24 32 48 64 256; do
    case " $iconSizes" in
    *" ${size}x${size} "*) ;;
    *) fail "window icon has no ${size}x${size} image (has: ${iconSizes:-none})" ;;
    esac
done

clipboard() { timeout 2 xclip -o -selection clipboard 2>/dev/null || true; }
clipboardIs() { [ "$(clipboard)" = "$1" ]; }
clipboardIsNot() { [ "$(clipboard)" != "$1" ]; }

# Copies the focused widget's text as a person would (Ctrl+A, Ctrl+C) and
# prints it. A sentinel is put on the clipboard first, so a copy that never
# happened is told apart from a stale one.
copyFocused() {
    local sentinel="nds-e2e-sentinel-$$-$RANDOM"
    # In the foreground mode xclip stays this script's child, which the clean-up
    # reaps, instead of a daemon of its own; it ends when the window takes over
    # the clipboard.
    printf '%s' "$sentinel" | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
    waitUntil clipboardIs "$sentinel" || fail "could not put a sentinel on the clipboard"
    xdo key --clearmodifiers "$@"
    if waitUntil clipboardIsNot "$sentinel"; then
        clipboard
    else
        printf '<nothing was copied>'
    fi
}

expectBox() {
    local name=$1 expected=$2 actual
    actual=$(copyFocused ctrl+a ctrl+c)
    [ "$actual" = "$expected" ] || fail "$name is '$actual', expected '$expected'"
    echo "ok: $name = $actual"
}

xdo type --delay 20 1180
xdo key Return

# Tab order: Edit1, Button1, Edit2, Edit3, Edit4, Button2, Edit5, Edit6, Button3.
expectBox Edit1 "1180,00"
xdo key Tab Tab
expectBox Edit2 "одна тысяча сто восемьдесят рублей 00 копеек"
xdo key Tab
expectBox Edit3 "180,00"
xdo key Tab
expectBox Edit4 "сто восемьдесят рублей 00 копеек"
xdo key Tab Tab
expectBox Edit5 "1000,00"
xdo key Tab
expectBox Edit6 "одна тысяча рублей 00 копеек"
# Past Button3 the focus wraps round to the input box.
xdo key Tab Tab
expectBox Edit1 "1180,00"

# An empty input box: the information dialog, and no box changes.
# Keys without a character, so no key filter can stand in the way.
xdo key End shift+Home BackSpace Return
dialog=$(xdo search --sync --onlyvisible --name '^Information$' | head -n 1) ||
    fail "no \"Information\" dialog for an empty box"
[ -n "$dialog" ] || fail "no \"Information\" dialog for an empty box"
xdo windowfocus --sync "$dialog"
# The focus starts on OK; Tab moves it into the now selectable text.
xdo key Tab
dialogText=$(copyFocused ctrl+a ctrl+c)
[ "$dialogText" = "Введите число!" ] ||
    fail "dialog text is not \"Введите число!\": $dialogText"
echo "ok: dialog Information says Введите число!"
# Back to OK (the text, being selectable, would keep the Enter) and press it.
xdo key Tab Return
dialogGone() { ! xdo search --onlyvisible --name '^Information$' >/dev/null 2>&1; }
waitUntil dialogGone || fail "Enter did not close the dialog"

xdo windowfocus --sync "$window"
xdo key Tab Tab
expectBox "Edit2 after the dialog" "одна тысяча сто восемьдесят рублей 00 копеек"

# Enter on the focused Close button ends the program.
xdo key Tab Tab Tab Return
appGone() { ! kill -0 "$appPid" 2>/dev/null; }
waitUntil appGone || fail "Enter on Close did not end the program"
appStatus=0
wait "$appPid" || appStatus=$?
appPid=
[ "$appStatus" -eq 0 ] || fail "nds-calc exited with status $appStatus"

if [ -n "$lowerPrecisionLib" ]; then
    # At 53-bit precision this net amount's gross comes out one step of
    # 0,12 too high (777752075539905,62).
    startApp LD_PRELOAD="$lowerPrecisionLib" \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
    xdo key Tab Tab Tab Tab Tab Tab
    xdo type --delay 20 659111928423648,78
    xdo key Return shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
    expectBox "Edit1 after a start at lowered precision" "777752075539905,50"
    kill "$appPid" 2>/dev/null || true
    wait "$appPid" 2>/dev/null || true
    appPid=
fi
echo "window test passed"
