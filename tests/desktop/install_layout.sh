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
only nds '^(bin/nds|share/man/man1/nds\.1\.gz|share/doc/nds/(copyright|changelog\.gz))$'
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
only nds-calc "^(bin/nds-calc|share/(applications/$appId\.desktop|metainfo/$appId\.metainfo\.xml|icons/hicolor/(scalable/apps/$appId\.svg|[0-9]+x[0-9]+/apps/$appId\.png)|man/man1/nds-calc\.1\.gz|doc/nds-calc/(copyright|changelog\.gz)))$"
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

# --- Manual pages ----------------------------------------------------------------
# Each program's page is where man finds it, renders without a warning of
# groff or man (lintian's check, run the way lintian runs it) and documents
# every option that the program's --help lists.
checkManPage() {
    local component=$1 program=$2 page warnings source help option
    shift 2
    page=$scratch/$component/share/man/man1/$program.1.gz
    if [ ! -f "$page" ]; then
        fail "$component: missing share/man/man1/$program.1.gz"
        return
    fi
    gzip -t "$page" 2>/dev/null || fail "$program.1.gz is not gzip data"
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
        man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null) ||
        fail "man cannot render $program.1.gz"
    [ -z "$warnings" ] || fail "$program.1.gz renders with warnings: $warnings"
    # In the page's source "-" is written "\-".
    source=$(zcat "$page" | sed 's/\\-/-/g')
    grep -q "^\.TH ${program^^} 1 " <<<"$source" || fail "$program.1.gz is not the page of $program"
    if grep -q '@[A-Z_]*@' <<<"$source"; then fail "$program.1.gz has an unfilled @VARIABLE@"; fi
    [ -x "$scratch/$component/bin/$program" ] || return 0
    # Options as --help lists them ("  -h,--help", "  --rate PERCENT"), each
    # on a bold line of the page (".TP" / ".BR -h \", \" --help").
    help=$(timeout 10 "$@" "$scratch/$component/bin/$program" --help) ||
        fail "$program --help failed"
    for option in $(grep -oE '^  (-[a-z],)?--[a-z-]+' <<<"$help" | sed 's/.*,//; s/^ *//'); do
        grep -qE -- "^\.B[IR]? (.* )?$option( |\$)" <<<"$source" ||
            fail "$program.1.gz does not document $option"
    done
}
checkManPage nds nds
# --help needs no display, but the toolkit starts before the options are read.
checkManPage nds-calc nds-calc env QT_QPA_PLATFORM=offscreen

# --- Neither program needs libnds2 ------------------------------------------------
for program in "$scratch/nds/bin/nds" "$scratch/nds-calc/bin/nds-calc"; do
    [ -f "$program" ] || continue
    if readelf -d "$program" | grep -q 'NEEDED.*\[libnds\.so'; then
        fail "$(basename "$program") links libnds.so, so its package would need libnds2"
    fi
done

[ "$failures" -eq 0 ] || exit 1
echo "install layout OK"
