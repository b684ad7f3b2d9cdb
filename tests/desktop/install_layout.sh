#!/usr/bin/env bash
# Installs the programs' components of a build, each into its own scratch
# prefix as its Debian package would, and checks what each holds: nds-calc
# what a desktop needs to find the calculator (the program, the menu entry,
# the AppStream data and an icon of the right size in every hicolor folder),
# nds the command-line program; both without the shared library, and no file
# left outside a component.
# Usage: install_layout.sh BUILD_DIR SCRATCH_DIR
set -euo pipefail

build=$1
scratch=$2
appId=ru.nds.Calculator

rm -rf "$scratch"
mkdir -p "$scratch"
for component in nds-calc nds Unspecified; do
    cmake --install "$build" --prefix "$scratch/$component" --component "$component" >/dev/null
done

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
# Lists the files and links under a prefix, one per line, relative to it.
contents() {
    [ -d "$1" ] || return 0
    (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
}
# Fails when a package's tree has a file no rule in this script expects.
only() {
    local component=$1 pattern=$2 unexpected
    unexpected=$(contents "$scratch/$component" | grep -Ev "$pattern" || true)
    [ -z "$unexpected" ] || fail "$component also installs: $(tr "\n" " " <<<"$unexpected")"
}

# --- Every installed file belongs to one of the packages -----------------------
leftovers=$(contents "$scratch/Unspecified")
[ -z "$leftovers" ] || fail "installed without a component (so in no package): $(tr "\n" " " <<<"$leftovers")"

# --- nds -----------------------------------------------------------------------
root=$scratch/nds
only nds '^(bin/nds|share/doc/nds/(copyright|changelog\.gz))$'
for doc in copyright changelog.gz; do
    [ -f "$root/share/doc/nds/$doc" ] || fail "nds: missing share/doc/nds/$doc"
done
if [ -x "$root/bin/nds" ]; then
    # The installed program, not the build tree's, must run on its own.
    "$root/bin/nds" 1180 | grep -q "сто восемьдесят рублей 00 копеек" ||
        fail "installed bin/nds does not calculate 1180"
else
    fail "nds: bin/nds is not installed"
fi

# --- nds-calc ------------------------------------------------------------------
root=$scratch/nds-calc
only nds-calc "^(bin/nds-calc|share/(applications/$appId\.desktop|metainfo/$appId\.metainfo\.xml|icons/hicolor/(scalable/apps/$appId\.svg|[0-9]+x[0-9]+/apps/$appId\.png)|doc/nds-calc/(copyright|changelog\.gz)))$"
[ -x "$root/bin/nds-calc" ] || fail "nds-calc: bin/nds-calc is not installed"
desktop=$root/share/applications/$appId.desktop
metainfo=$root/share/metainfo/$appId.metainfo.xml
[ -f "$desktop" ] || fail "missing share/applications/$appId.desktop"
[ -f "$metainfo" ] || fail "missing share/metainfo/$appId.metainfo.xml"
[ -f "$root/share/icons/hicolor/scalable/apps/$appId.svg" ] ||
    fail "missing the scalable icon"
for doc in copyright changelog.gz; do
    [ -f "$root/share/doc/nds-calc/$doc" ] || fail "nds-calc: missing share/doc/nds-calc/$doc"
done

# The menu entry must start the installed program and name the installed icon.
grep -qx "Exec=nds-calc" "$desktop" || fail "desktop file does not run nds-calc"
grep -qx "Icon=$appId" "$desktop" || fail "desktop file does not name icon $appId"
grep -q "<launchable type=\"desktop-id\">$appId.desktop</launchable>" "$metainfo" ||
    fail "metainfo does not launch $appId.desktop"
# AppStream's binaries are those of this package only.
binaries=$(grep -o '<binary>[^<]*</binary>' "$metainfo" | sed 's/<[^>]*>//g' | tr '\n' ' ')
[ "$binaries" = "nds-calc " ] || fail "metainfo provides binaries: $binaries"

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

# --- Neither program needs libnds1 ------------------------------------------------
for program in "$scratch/nds/bin/nds" "$scratch/nds-calc/bin/nds-calc"; do
    [ -f "$program" ] || continue
    if readelf -d "$program" | grep -q 'NEEDED.*\[libnds\.so'; then
        fail "$(basename "$program") links libnds.so, so its package would need libnds1"
    fi
done

[ "$failures" -eq 0 ] || exit 1
echo "install layout OK"
