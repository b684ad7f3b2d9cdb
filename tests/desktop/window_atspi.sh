#!/usr/bin/env bash
# The real window read through AT-SPI, as a screen reader or a voice-control
# user meets it, on a private X server with its own accessibility bus:
#   - the main window is a frame, each button's name begins with its caption;
#   - the labels where designed and as wide as their text;
#   - after a calculation, from either amount, every box shows the start of
#     its text: its caret is at 0, and each words box's pixels are those of
#     the box scrolled to its start; a line wider than its box has a tooltip
#     with the whole line, and one that fits has none;
#   - the edit box context menu in Russian under ru_RU.UTF-8;
#   - the two dialogs keep their English title and "OK".
# Usage: window_atspi.sh NDS_CALC LOCALE_DIR TEXT_METRICS
# Exit status: 0 passed, 77 no X server available (skipped), anything else failed.
set -euo pipefail

app=$1
localeDir=$2
textMetrics=$3
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"

sessionInit
startXvfb
requireTools xdotool import compare
/usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
    fail "no AT-SPI client: Debian's python3-gi and gir1.2-atspi-2.0 are needed"
startDbus
startApp QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

# tree lines: depth role name x y width height caret chars showing description
tree=$(atspi tree) || fail "the window is not on the accessibility bus"
# Prints the field of the one object with the given role and name.
field() {
    awk -F '\t' -v role="$1" -v name="$2" -v column="$3" \
        '$2 == role && $3 == name { print $column; exit }' <<<"$tree"
}

# --- Roles and names ------------------------------------------------------------
topRole=$(awk -F '\t' '$1 == 0 && $3 == "НДС" { print $2; exit }' <<<"$tree")
case "$topRole" in
frame | window) echo "ok: the main window's role is $topRole" ;;
*) softFail "the main window's role is '${topRole:-missing}', not frame or window" ;;
esac
read -r originX originY < <(awk -F '\t' '$1 == 0 && $3 == "НДС" { print $4, $5; exit }' <<<"$tree")

# The buttons from top to bottom: Button1, Button3, Button2.
mapfile -t buttons < <(awk -F '\t' '$2 == "push button" { print $5 "\t" $3 }' <<<"$tree" |
    sort -n -k1,1 | cut -f 2)
[ ${#buttons[@]} -eq 3 ] || fail "expected 3 buttons, found ${#buttons[@]}: ${buttons[*]}"
captions=(OK OK Close)
for i in 0 1 2; do
    name=${buttons[i]} caption=${captions[i]}
    # A voice command names the caption; the purpose follows it.
    case "$name" in
    "$caption "?* | "$caption, "?* | "$caption — "?* | "$caption: "?*)
        echo "ok: button '$caption' is named '$name'"
        ;;
    *) softFail "button $((i + 1)) of 3 is named '$name': it must begin with '$caption' and say its purpose" ;;
    esac
done

# --- Labels ---------------------------------------------------------------------
# Left and top as designed; at least as wide and high as the toolkit's
# measure of their text in their font (Arial 10, which fontconfig maps to
# Liberation Sans), taken by a second program on the same display.
labels=("Сумма с НДС" "Сумма без НДС" "НДС составляет")
designedLeft=(24 24 24)
designedTop=(8 120 240)
measures=$(env QT_QPA_PLATFORM=xcb "$textMetrics" Arial 10 "${labels[@]}") ||
    fail "could not measure the labels' texts"
for i in 0 1 2; do
    label=${labels[i]}
    geometry=$(awk -F '\t' -v name="$label" '$2 == "label" && $3 == name { print $4, $5, $6, $7; exit }' <<<"$tree")
    [ -n "$geometry" ] || fail "no label '$label'"
    read -r x y w h <<<"$geometry"
    read -r needW needH _ < <(sed -n "$((i + 1))p" <<<"$measures")
    left=$((x - originX)) top=$((y - originY))
    if [ "$left" -ne "${designedLeft[i]}" ] || [ "$top" -ne "${designedTop[i]}" ]; then
        softFail "label '$label' is at $left,$top, designed at ${designedLeft[i]},${designedTop[i]}"
    elif [ "$w" -lt "$needW" ] || [ "$h" -lt "$needH" ]; then
        softFail "label '$label' is ${w}x${h}, its text needs ${needW}x${needH}: clipped"
    else
        echo "ok: label '$label' at $left,$top, ${w}x${h} (text ${needW}x${needH})"
    fi
done

# --- After a calculation every box shows the start of its text -------------------
# Long enough that every words line is wider than its box.
xdo type --delay 20 987654321987,65
xdo key Return
words=(
    "Сумма с НДС прописью|девятьсот восемьдесят семь миллиардов шестьсот пятьдесят четыре миллиона триста двадцать одна тысяча девятьсот восемьдесят семь рублей 65 копеек"
    "Сумма без НДС прописью|восемьсот тридцать шесть миллиардов девятьсот девяносто пять миллионов сто восемьдесят восемь тысяч сто двадцать пять рублей 13 копеек"
    "НДС составляет прописью|сто пятьдесят миллиардов шестьсот пятьдесят девять миллионов сто тридцать три тысячи восемьсот шестьдесят два рубля 52 копейки"
)
calculated() { [ "$(atspi text "Сумма без НДС")" = "836995188125,13" ]; }
waitUntil calculated || fail "the calculation did not fill the net amount box"
tree=$(atspi tree)

for box in "Сумма с НДС" "Сумма без НДС" "НДС составляет" "Сумма с НДС прописью" \
    "Сумма без НДС прописью" "НДС составляет прописью"; do
    caret=$(field text "$box" 8)
    if [ "$caret" = 0 ]; then
        echo "ok: box '$box' has its caret at 0"
    else
        softFail "box '$box' has its caret at ${caret:-?} after the calculation, not at its start"
    fi
done

# The pictures: a words box as the calculation left it (A), scrolled to its
# end (E) and back to its start (S), by moving the caret through AT-SPI. A
# box that shows the start looks like S; E differs, as the line is wider
# than the box. A repaint takes milliseconds; a box that is already where
# the caret goes never changes, hence the short wait.
cropDiffers() { crop "$work/now.png" "$@" && [ "$(pixelsDiffering "$work/now.png" "$reference")" != 0 ]; }
for entry in "${words[@]}"; do
    box=${entry%%|*} expected=${entry#*|}
    text=$(atspi text "$box")
    if [ "$text" != "$expected" ]; then
        softFail "box '$box' reads '$text', expected '$expected'"
        continue
    fi
    read -r x y w h < <(awk -F '\t' -v name="$box" '$2 == "text" && $3 == name { print $4, $5, $6, $7; exit }' <<<"$tree")
    crop "$work/a.png" "$x" "$y" "$w" "$h"
    atspi set-caret "$box" "${#expected}"
    reference=$work/a.png
    waitFor 2 cropDiffers "$x" "$y" "$w" "$h" || true
    crop "$work/e.png" "$x" "$y" "$w" "$h"
    atspi set-caret "$box" 0
    reference=$work/e.png
    waitFor 2 cropDiffers "$x" "$y" "$w" "$h" || true
    crop "$work/s.png" "$x" "$y" "$w" "$h"
    if [ "$(pixelsDiffering "$work/e.png" "$work/s.png")" = 0 ]; then
        softFail "box '$box': its start and its end look alike; the line fits, so this proves nothing"
    elif [ "$(pixelsDiffering "$work/a.png" "$work/s.png")" != 0 ]; then
        softFail "box '$box' does not show the start of its line after the calculation"
    else
        echo "ok: box '$box' shows the start of its line"
    fi
done

# A line wider than its box: hovering shows the whole line in a tooltip.
tooltipIs() {
    atspi tree | awk -F '\t' -v text="$1" '$1 == 0 && $2 == "tool tip" && $3 == text { found = 1 } END { exit !found }'
}
read -r x y w h < <(awk -F '\t' '$2 == "text" && $3 == "Сумма с НДС прописью" { print $4, $5, $6, $7; exit }' <<<"$tree")
xdo mousemove $((x + w / 2)) $((y + h / 2))
if waitFor 5 tooltipIs "${words[0]#*|}"; then
    echo "ok: the gross words box has a tooltip with its whole line"
else
    softFail "no tooltip with the whole line over the gross words box"
fi
# Away from the box, so its tooltip goes.
xdo mousemove "$originX" "$((originY + 100))"

# --- The context menu in Russian --------------------------------------------------
# Opened with the right button, then Down puts the focus on its first enabled
# item, whose event leads to the menu. Separators have no name.
menu=$(atspi menu sh -c "xdotool mousemove $((x + w / 2)) $((y + h / 2)) mousedown 3 &&
    sleep 0.2 && xdotool mouseup 3 && sleep 0.2 && xdotool key Down") ||
    fail "the context menu of the gross words box did not open"
xdo key Escape
menuLabels=$(sed 's/\\t.*//; /^$/d' <<<"$menu" | tr '\n' '|')
# Qt's own Russian texts (qtbase_ru.qm of qt6-translations-l10n).
expectedMenu="Отменить действие|Повторить действие|Вырезать|Копировать|Вставить|Удалить|Выделить всё|"
if [ "$menuLabels" = "$expectedMenu" ]; then
    echo "ok: the context menu is in Russian: $menuLabels"
else
    softFail "the context menu reads '$menuLabels', expected '$expectedMenu'"
fi

read -r ex ey ew eh < <(awk -F '\t' '$2 == "text" && $3 == "Сумма с НДС" { print $4, $5, $6, $7; exit }' <<<"$tree")
# Types into the input box (Edit1) as a person would: a click, the old text
# selected and deleted, the new one typed, then Enter.
enterAmount() {
    xdo windowfocus --sync "$window"
    xdo mousemove $((ex + ew / 2)) $((ey + eh / 2)) click 1
    xdo key End shift+Home BackSpace
    [ -z "$1" ] || xdo type --delay 20 "$1"
    xdo key Return
}

# --- A line that fits has no tooltip ---------------------------------------------
# Also after a longer line had one: the tooltip follows the box's new text.
enterAmount 1180
grossWordsAre() { [ "$(atspi text "Сумма с НДС прописью")" = "одна тысяча сто восемьдесят рублей 00 копеек" ]; }
waitUntil grossWordsAre || fail "1180 did not fill the gross words box"
anyTooltip() { atspi tree | awk -F '\t' '$1 == 0 && $2 == "tool tip" { found = 1 } END { exit !found }'; }
xdo mousemove $((x + w / 2)) $((y + h / 2))
# Longer than the toolkit's delay before a tooltip shows (0.7 s).
if waitFor 2 anyTooltip; then
    softFail "a tooltip shows over the gross words box, whose line fits"
else
    echo "ok: no tooltip over the gross words box when its line fits"
fi

# --- The same from the net amount -----------------------------------------------
read -r nx ny nw nh < <(awk -F '\t' '$2 == "text" && $3 == "Сумма без НДС" { print $4, $5, $6, $7; exit }' <<<"$tree")
xdo mousemove $((nx + nw / 2)) $((ny + nh / 2)) click 1
xdo key End shift+Home BackSpace
xdo type --delay 20 836995188125,13
xdo key Return
grossIsBack() { [ "$(atspi text "Сумма с НДС")" = "987654321987,65" ]; }
waitUntil grossIsBack || fail "the net amount 836995188125,13 did not give the gross 987654321987,65"
carets=$(atspi tree | awk -F '\t' '$2 == "text" && $8 != 0 { printf "%s%s at %s", sep, $3, $8; sep = ", " }')
if [ -z "$carets" ]; then
    echo "ok: after a calculation from the net amount every box has its caret at 0"
else
    softFail "after a calculation from the net amount these boxes do not show their start: $carets"
fi

# --- The dialogs keep their English titles and OK -------------------------------
# An empty box, then a text that is no number ("." and "," pass the key filter).
for case in "|Information|Введите число!" "1.2.3|Error|Неверный формат входных данных!"; do
    IFS='|' read -r input title message <<<"$case"
    enterAmount "$input"
    dialog=$(xdo search --sync --onlyvisible --name "^$title\$" | head -n 1) || true
    [ -n "$dialog" ] || fail "no '$title' dialog for '$input'"
    dialogTree=$(atspi tree | awk -F '\t' -v title="$title" '
        $1 == 0 { inside = ($3 == title) } inside')
    if ! awk -F '\t' '$2 == "push button" && $3 == "OK" { found = 1 } END { exit !found }' <<<"$dialogTree"; then
        softFail "the '$title' dialog has no button named OK: $dialogTree"
    elif ! grep -qF "$message" <<<"$dialogTree"; then
        softFail "the '$title' dialog does not say '$message'"
    else
        echo "ok: '$title' dialog with OK says '$message'"
    fi
    xdo windowfocus --sync "$dialog"
    xdo key Return
    dialogGone() { ! xdo search --onlyvisible --name "^$title\$" >/dev/null 2>&1; }
    waitUntil dialogGone || fail "Enter did not close the '$title' dialog"
done

stopApp || true
finish "accessibility test passed"
