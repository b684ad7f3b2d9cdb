#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop needs to
# find the calculator: the programs, the menu entry, the AppStream data and an
# icon of the right size in every hicolor folder.
# Usage: install_layout.sh BUILD_DIR SCRATCH_DIR
set -euo pipefail

build=$1
root=$2
appId=ru.nds.Calculator

rm -rf "$root"
cmake --install "$build" --prefix "$root" >/dev/null

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

for program in nds-calc nds; do
    [ -x "$root/bin/$program" ] || fail "bin/$program is not installed"
done

# The installed program, not the build tree's, must run on its own.
if [ -x "$root/bin/nds" ]; then
    "$root/bin/nds" 1180 | grep -q "сто восемьдесят рублей 00 копеек" ||
        fail "installed bin/nds does not calculate 1180"
fi

desktop=$root/share/applications/$appId.desktop
metainfo=$root/share/metainfo/$appId.metainfo.xml
[ -f "$desktop" ] || fail "missing share/applications/$appId.desktop"
[ -f "$metainfo" ] || fail "missing share/metainfo/$appId.metainfo.xml"
[ -f "$root/share/icons/hicolor/scalable/apps/$appId.svg" ] ||
    fail "missing the scalable icon"
[ -f "$root/share/doc/nds-calc/copyright" ] || fail "missing share/doc/nds-calc/copyright"

# The menu entry must start the installed program and name the installed icon.
grep -qx "Exec=nds-calc" "$desktop" || fail "desktop file does not run nds-calc"
grep -qx "Icon=$appId" "$desktop" || fail "desktop file does not name icon $appId"
grep -q "<launchable type=\"desktop-id\">$appId.desktop</launchable>" "$metainfo" ||
    fail "metainfo does not launch $appId.desktop"

# Width and height are the big-endian words at bytes 16..23 of a PNG.
for size in 16 24 32 48 64 256; do
    png=$root/share/icons/hicolor/${size}x${size}/apps/$appId.png
    if [ ! -f "$png" ]; then
        fail "missing the ${size}x${size} icon"
        continue
    fi
    read -r w0 w1 w2 w3 h0 h1 h2 h3 < <(od -An -tu1 -j16 -N8 "$png")
    width=$(((w0 << 24) | (w1 << 16) | (w2 << 8) | w3))
    height=$(((h0 << 24) | (h1 << 16) | (h2 << 8) | h3))
    if [ "$width" != "$size" ] || [ "$height" != "$size" ]; then
        fail "${size}x${size} icon is ${width}x${height}"
    fi
done

# The installed files, not just the sources, must validate.
desktop-file-validate "$desktop" || fail "installed desktop file does not validate"
appstreamcli validate --no-net "$metainfo" >/dev/null ||
    fail "installed metainfo does not validate"

[ "$failures" -eq 0 ] || exit 1
echo "install layout OK"
