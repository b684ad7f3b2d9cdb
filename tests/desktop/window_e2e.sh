#!/usr/bin/env bash
# Drives the real calculator window on a private X server the way a person
# would: types 1180 and Enter, copies each of the six boxes out through the
# clipboard, then empties the input box and checks the "Введите число!" dialog.
# Then the window at other rates: --rate 22 (its caption, and 1220 as the
# gross amount), --rate 20 with each rounding; and options it must refuse.
# Usage: window_e2e.sh NDS_CALC LOCALE_DIR [LOWER_PRECISION_LIB]
#   LOCALE_DIR holds a compiled ru_RU.UTF-8, which gives "," as separator.
#   LOWER_PRECISION_LIB, when given, is preloaded into a further start of the
#   window: it lowers the x87 precision before main, which the window must
#   undo before its first calculation.
# Exit status: 0 passed, 77 no X server available (skipped), anything else failed.
set -euo pipefail

app=$1
localeDir=$2
lowerPrecisionLib=${3:-}
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"

sessionInit
startXvfb
requireTools xdotool xclip xprop

# Without the locale the window would quietly use "." and every comparison
# below would fail for a reason that has nothing to do with the window.
separator=$(LOCPATH=$localeDir LC_ALL=ru_RU.UTF-8 locale decimal_point 2>/dev/null || true)
if [ "$separator" != "," ]; then
    fail "no ru_RU.UTF-8 locale in $localeDir (decimal point '$separator')"
fi

# On X11 a Qt message box's text can neither be selected nor copied (Qt's
# Ctrl+C copy of a box is not built for this platform), so the test gets it selectable
# through a style sheet handed to Qt on the command line; it touches nothing
# but message boxes. 11 = selectable by mouse (1) and keyboard (2) plus links
# by keyboard (8): without that last flag the label takes no Tab focus.
printf 'QMessageBox { messagebox-text-interaction-flags: 11; }\n' >"$work/e2e.qss"

# The window, with the style sheet (extra VAR=value arguments go to its
# environment, arguments after -- to the program).
startCalculator() {
    local vars=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        vars+=("$1")
        shift
    done
    [ $# -eq 0 ] || shift
    startApp "${vars[@]}" -- -stylesheet "$work/e2e.qss" "$@"
}

startCalculator

# Qt hands the window icon to X in every size it has; all six must be there.
# The window sets it once it has been painted, so it may come just after the
# window is mapped.
iconSizes() {
    timeout 10 xprop -id "$window" -notype 32c _NET_WM_ICON 2>/dev/null | awk '
        /=/ { sub(/^[^=]*= */, ""); n = split($0, v, /, */) }
        END { for (i = 1; i + 1 <= n; i += 2 + v[i] * v[i + 1]) printf "%sx%s ", v[i], v[i + 1] }'
}
iconSet() { [ -n "$(iconSizes)" ]; }
waitUntil iconSet || fail "the window has no icon (_NET_WM_ICON)"
iconSizes=$(iconSizes)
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
    startCalculator LD_PRELOAD="$lowerPrecisionLib" \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
    xdo key Tab Tab Tab Tab Tab Tab
    xdo type --delay 20 659111928423648,78
    xdo key Return shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
    expectBox "Edit1 after a start at lowered precision" "777752075539905,50"
    stopApp || true
fi

# --- Another rate -----------------------------------------------------------------
# The caption names the rate, with a no-break space (U+00A0) before "%".
nbsp=$'\xc2\xa0' # in UTF-8, whatever the locale
appTitle="^НДС 22${nbsp}%\$"
startCalculator -- --rate 22
echo "ok: the window started with --rate 22 is titled «НДС 22 %»"
xdo type --delay 20 1220
xdo key Return
expectBox "Edit1 at 22 %" "1220,00"
xdo key Tab Tab Tab
expectBox "Edit3 (VAT) at 22 %" "220,00"
xdo key Tab Tab Tab
expectBox "Edit5 (net) at 22 %" "1000,00"
stopApp || true

# Away from 18 % the rounding is half-up unless --rounding says otherwise
# (auto is that default by name): the VAT in 0,09 at 20 % is 0,015, which
# the binary rounding makes 0,01.
appTitle="^НДС 20${nbsp}%\$"
for rounding in "|0,02" "auto|0,02" "calculator|0,01" "half-up|0,02"; do
    IFS='|' read -r mode vat <<<"$rounding"
    startCalculator -- --rate 20 ${mode:+--rounding "$mode"}
    xdo type --delay 20 0,09
    xdo key Return Tab Tab Tab
    expectBox "Edit3 (VAT) of 0,09 at 20 % with rounding ${mode:-by default}" "$vat"
    stopApp || true
done
appTitle='^НДС$'

# A rate out of range or a rounding it does not know: a message on standard
# error, exit status 2, and no window.
for arguments in "--rate 101" "--rate 1.5" "--rounding up"; do
    status=0
    # shellcheck disable=SC2086 # the arguments are meant to be split
    timeout 10 env QT_QPA_PLATFORM=xcb LOCPATH="$localeDir" LC_ALL=ru_RU.UTF-8 \
        "$app" $arguments >"$work/refused.out" 2>"$work/refused.err" || status=$?
    [ "$status" -eq 2 ] || fail "nds-calc $arguments exited with status $status, expected 2"
    [ -s "$work/refused.err" ] || fail "nds-calc $arguments says nothing on standard error"
    echo "ok: nds-calc $arguments is refused: $(head -n 1 "$work/refused.err")"
done
echo "window test passed"
