#!/usr/bin/env bash
# The real window at a larger font DPI (Xft.dpi), read through AT-SPI.
#   - With Qt's own scaling off (QT_ENABLE_HIGHDPI_SCALING=0) the fonts grow
#     with the DPI, and so must the controls: at 144 and 192 dpi each
#     control's left, top, width and height are those at 96 dpi times one
#     factor close to dpi / 96, the window keeps its size and shows scroll
#     bars, and no label is narrower or lower than its text.
#   - With Qt's scaling on, Qt alone scales: at 192 dpi the X window is
#     twice its size at 96 dpi, and in Qt's device-independent pixels every
#     control is where and as large as at 96 dpi, with no second scaling on
#     top.
# Usage: window_scaled.sh NDS_CALC LOCALE_DIR TEXT_METRICS
# Exit status: 0 passed, 77 no X server available (skipped), anything else failed.
set -euo pipefail

app=$1
localeDir=$2
textMetrics=$3
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"

sessionInit
startXvfb
requireTools xrdb
/usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
    fail "no AT-SPI client: Debian's python3-gi and gir1.2-atspi-2.0 are needed"
startDbus

labels=("Сумма с НДС" "Сумма без НДС" "НДС составляет")

# Starts the window at a font DPI with extra environment, and writes its
# controls to a file, one per line: "role|name x y width height" relative to
# the window, in the toolkit's device-independent pixels as AT-SPI gives
# them, then "window - - width height", "scrollbars N" (those showing) and
# "xwindow - - width height", the X window's size in pixels; then puts the file's text in $layoutText. (Not run in a command
# substitution: the window it starts must stay the session's to stop.)
layout() {
    local dpi=$1 tree
    shift
    echo "Xft.dpi: $dpi" | xrdb -merge
    startApp QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$@"
    tree=$(atspi tree) || fail "the window at $dpi dpi is not on the accessibility bus"
    read -r _ _ xw xh < <(clientGeometry "$window")
    stopApp || true
    # role|name may hold spaces, never a tab.
    awk -F '\t' -v OFS='\t' '
        $1 == 0 && $3 == "НДС" { ox = $4; oy = $5; print "window", "-", "-", $6, $7 }
        ($2 == "label" || $2 == "text" || $2 == "push button") && $3 != "" {
            key[++n] = $2 "|" $3; x[n] = $4; y[n] = $5; w[n] = $6; h[n] = $7 }
        $2 == "scroll bar" && $10 == 1 { bars++ }
        END {
            for (i = 1; i <= n; i++) print key[i], x[i] - ox, y[i] - oy, w[i], h[i]
            print "scrollbars", bars + 0
        }' <<<"$tree" >"$work/layout.txt"
    printf 'xwindow\t-\t-\t%s\t%s\n' "$xw" "$xh" >>"$work/layout.txt"
    layoutText=$(cat "$work/layout.txt")
}

layout 96 QT_ENABLE_HIGHDPI_SCALING=0
base=$layoutText
read -r _ _ _ baseW baseH < <(grep -P '^window\t' <<<"$base" | tr '\t' ' ')
[ "$(grep -P '^scrollbars\t' <<<"$base" | cut -f 2)" = 0 ] ||
    fail "the window shows scroll bars at 96 dpi"
controls=$(grep -c '|' <<<"$base")
[ "$controls" -eq 12 ] || fail "expected 12 controls at 96 dpi, found $controls: $base"
echo "ok: at 96 dpi the window is ${baseW}x${baseH} with $controls controls"
# The baseline itself is the designed form: its boxes and buttons where and
# as large as designed (the labels: see window_atspi.sh).
designed=(
    "text 24 32 121 21" "push button 168 32 75 25" "text 24 72 377 21"
    "text 24 272 121 21" "text 24 312 377 21" "push button 168 344 75 25"
    "text 24 152 121 21" "text 24 200 377 21" "push button 168 152 75 25"
)
for control in "${designed[@]}"; do
    awk -F '\t' -v want="$control" '
        { split($1, key, "|"); if (key[1] " " $2 " " $3 " " $4 " " $5 == want) found = 1 }
        END { exit !found }' <<<"$base" ||
        softFail "at 96 dpi no $control (role, left, top, width, height) as designed"
done
[ "$baseW" -eq 424 ] && [ "$baseH" -eq 376 ] ||
    softFail "at 96 dpi the window is ${baseW}x${baseH}, designed 424x376 inside its frame"

# Compares a layout with the base one at a factor: every control within
# `slack` pixels of its base geometry times the factor; labels only in
# position, as their size follows their text.
compareLayout() {
    local name=$1 layoutText=$2 factor=$3 slack=$4
    awk -F '\t' -v factor="$factor" -v slack="$slack" -v name="$name" '
        function abs(v) { return v < 0 ? -v : v }
        NR == FNR { if ($1 ~ /\|/) { bx[$1] = $2; by[$1] = $3; bw[$1] = $4; bh[$1] = $5 }; next }
        $1 ~ /\|/ {
            seen[$1] = 1
            if (!($1 in bx)) { print "FAIL: " name ": unexpected control " $1; bad = 1; next }
            n = split(bx[$1] " " by[$1] " " bw[$1] " " bh[$1], b, " ")
            split($2 " " $3 " " $4 " " $5, v, " ")
            last = ($1 ~ /^label\|/) ? 2 : 4
            for (i = 1; i <= last; i++) {
                want = b[i] * factor
                if (abs(v[i] - want) > slack) {
                    printf "FAIL: %s: %s is at %s,%s %sx%s; %s,%s %sx%s times %.3f expected\n",
                        name, $1, v[1], v[2], v[3], v[4], b[1], b[2], b[3], b[4], factor
                    bad = 1
                    break
                }
            }
        }
        END {
            for (c in bx) if (!(c in seen)) { print "FAIL: " name ": no control " c; bad = 1 }
            exit bad
        }' <(echo "$base") <(echo "$layoutText") >&2
}

# Each label at least as wide and high as its text, measured by the toolkit
# under the same display and settings.
labelsFit() {
    local name=$1 layoutText=$2 measures i label w h needW needH
    shift 2
    measures=$(env QT_QPA_PLATFORM=xcb "$@" "$textMetrics" Arial 10 "${labels[@]}") ||
        fail "could not measure the labels' texts"
    for i in 0 1 2; do
        label=${labels[i]}
        read -r w h < <(grep -F "label|$label"$'\t' <<<"$layoutText" | cut -f 4,5 | tr '\t' ' ')
        read -r needW needH _ < <(sed -n "$((i + 1))p" <<<"$measures")
        [ -n "${w:-}" ] || fail "$name: no label '$label'"
        if [ "$w" -ge "$needW" ] && [ "$h" -ge "$needH" ]; then
            echo "ok: $name: label '$label' is ${w}x${h}, its text ${needW}x${needH}"
        else
            softFail "$name: label '$label' is ${w}x${h}, its text needs ${needW}x${needH}: clipped"
        fi
    done
}

# --- Qt's scaling off: the window scales its controls itself ----------------------
for dpi in 144 192; do
    name="$dpi dpi, Qt scaling off"
    layout "$dpi" QT_ENABLE_HIGHDPI_SCALING=0
    scaled=$layoutText
    # The factor, from the widest box: 377 px at 96 dpi.
    factor=$(awk -F '\t' 'NR == FNR { if ($1 == "text|Сумма с НДС прописью") w = $4; next }
        $1 == "text|Сумма с НДС прописью" { printf "%.4f", $4 / w }' <(echo "$base") <(echo "$scaled"))
    [ -n "$factor" ] || fail "$name: no gross words box"
    read -r _ _ _ w h < <(grep -P '^window\t' <<<"$scaled" | tr '\t' ' ')
    bars=$(grep -P '^scrollbars\t' <<<"$scaled" | cut -f 2)
    if ! awk -v f="$factor" -v dpi="$dpi" 'BEGIN { want = dpi / 96; exit !(f > want * 0.9 && f < want * 1.1) }'; then
        softFail "$name: the controls are scaled by $factor, not about $(awk -v d="$dpi" 'BEGIN { print d / 96 }')"
    elif ! compareLayout "$name" "$scaled" "$factor" 2; then
        softFail "$name: the controls do not scale as one"
    else
        echo "ok: $name: the controls are scaled by $factor"
    fi
    if [ "$w" -ne "$baseW" ] || [ "$h" -ne "$baseH" ]; then
        softFail "$name: the window is ${w}x${h}; it keeps its size ${baseW}x${baseH}"
    elif [ "$bars" -lt 1 ]; then
        softFail "$name: the controls no longer fit, but no scroll bar shows"
    else
        echo "ok: $name: the window keeps its size ${w}x${h} and shows $bars scroll bars"
    fi
    labelsFit "$name" "$scaled" QT_ENABLE_HIGHDPI_SCALING=0
done

# --- Qt's scaling on: Qt doubles everything, the window adds nothing -------------
name="192 dpi, Qt scaling on"
layout 192
scaled=$layoutText
if compareLayout "$name" "$scaled" 1 0; then
    echo "ok: $name: every control as at 96 dpi in device-independent pixels"
else
    softFail "$name: the controls are scaled on top of Qt's scaling"
fi
read -r _ _ _ w h < <(grep -P '^xwindow\t' <<<"$scaled" | tr '\t' ' ')
if [ "$w" -ne $((baseW * 2)) ] || [ "$h" -ne $((baseH * 2)) ]; then
    softFail "$name: the X window is ${w}x${h}, not twice ${baseW}x${baseH}"
elif [ "$(grep -P '^scrollbars\t' <<<"$scaled" | cut -f 2)" != 0 ]; then
    softFail "$name: scroll bars show"
else
    echo "ok: $name: the X window is ${w}x${h}, without scroll bars"
fi
labelsFit "$name" "$scaled"

finish "scaled window test passed"
