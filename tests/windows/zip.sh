#!/usr/bin/env bash
# Makes the zip with CPack in a scratch folder, as `cpack -G ZIP` does in the
# build folder, and checks what a Windows user unpacks: the files, that the
# programs need nothing but Windows' own DLLs, and that the zip's nds.exe
# runs, and so does a C program against the zip's DLL, headers and import
# library alone.
# Usage: zip.sh BUILD_DIR VERSION OBJDUMP CC EMULATOR
set -euo pipefail

build=$1
version=$2
objdump=$3
cc=$4
emulator=$5
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

name=nds-$version-win64
if ! cpack -G ZIP --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    exit 1
fi
[ -f "$work/out/$name.zip" ] || {
    echo "FAIL: cpack wrote no $name.zip: $(ls "$work/out")" >&2
    exit 1
}
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$work/out/$name.zip")
root=$work/unpacked/$name

expected="LICENSE.txt README.md WINDOWS.md include/nds/c.h include/nds/export.h include/nds/nds.h
include/nds/version.h lib/libnds.a lib/libnds.dll.a lib/nds.def nds.dll nds.exe"
actual=$(cd "$root" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ')
[ "$actual" = "$(tr '\n' ' ' <<<"$expected")" ] ||
    fail "the zip holds: $actual; expected: $(tr '\n' ' ' <<<"$expected")"

bash "$here/pe_checks.sh" "$objdump" imports "$root/nds.exe" "$root/nds.dll" || fail "imports"

# The text files have Windows' line ends, every one of them.
for text in LICENSE.txt README.md WINDOWS.md include/nds/{c,export,nds,version}.h lib/nds.def; do
    python3 -c '
import sys
data = open(sys.argv[1], "rb").read()
sys.exit(0 if data.endswith(b"\r\n") and data.count(b"\n") == data.count(b"\r\n") and
         b"\r\r" not in data else 1)' "$root/$text" || fail "$text has other line ends than \\r\\n"
done

cd "$root"
[ "$("$emulator" nds.exe --version)" = "nds $version" ] || fail "the zip's nds.exe does not run"

# The C example of WINDOWS.md, built as the file says: with the DLL, and
# with the static archive into a program that needs no nds.dll.
tr -d '\r' <WINDOWS.md | sed -n '/^```c$/,/^```$/p' | sed '1d;$d' >"$work/app.c"
build_and_run() {
    local program=$1
    shift
    if "$cc" -std=c99 -Wall -Wextra -pedantic -Werror "$work/app.c" -Iinclude "$@" \
        -o "$program" 2>"$work/cc.log"; then
        printed=$("$emulator" "$program" | tr -d '\r')
        [ "$printed" = "180,00 сто восемьдесят рублей 00 копеек" ] ||
            fail "the example of WINDOWS.md, $*, printed: $printed"
    else
        cat "$work/cc.log" >&2
        fail "the example of WINDOWS.md does not build with $*"
    fi
}
build_and_run app.exe -Llib -lnds
bash "$here/pe_checks.sh" "$objdump" imports app.exe -- nds.dll || fail "app.exe imports"
mkdir static
build_and_run static/app.exe -DNDS_STATIC -Llib -static -lnds -lstdc++ -lssp
bash "$here/pe_checks.sh" "$objdump" imports static/app.exe || fail "the static app.exe imports"

[ "$failures" -eq 0 ] || exit 1
echo "$name.zip: $actual"
