#!/usr/bin/env bash
# A C program of someone else's against nds.dll, as a Windows user builds it
# with mingw-w64: C99 with every warning an error, the public headers, the
# import library libnds.dll.a, and nds.dll beside the program. It runs the
# shared table of cases and the C interface's checks (tests/install/c/
# consumer.c) under wine, and must import nds.dll rather than carry the
# library inside.
# Usage: c_consumer.sh SOURCE_DIR BUILD_DIR DLL CC OBJDUMP VERSION EMULATOR
set -euo pipefail

source=$1
build=$2
dll=$3
cc=$4
objdump=$5
version=$6
emulator=$7
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cc" -std=c99 -Wall -Wextra -pedantic -Werror -DNDS_EXPECTED_VERSION="\"$version\"" \
    -I"$source/include" -I"$build/include" "$source/tests/install/c/consumer.c" \
    -L"$(dirname "$dll")" -lnds -o "$work/consumer.exe"
cp "$dll" "$work/"
bash "$here/pe_checks.sh" "$objdump" imports "$work/consumer.exe" -- nds.dll

count=$(python3 "$source/tests/install/cases_tsv.py" "$source/tests/data/cases.json" "$work/cases.tsv")
cd "$work"
# The consumer writes text: "\r\n" on Windows.
output=$("$emulator" consumer.exe cases.tsv | tr -d '\r')
printf '%s\n' "$output"
[ "$(tail -n 1 <<<"$output")" = "$count cases" ] || {
    echo "FAIL: the consumer did not run the $count cases of the table" >&2
    exit 1
}
