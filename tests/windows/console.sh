#!/usr/bin/env bash
# nds.exe reading a console (console.c): Ctrl+C puts the console's output
# code page back, and a character typed as two reads, half by half, is
# read whole. wine gives a program a console of its own when its terminal is
# a pseudo-terminal, which script(1) makes; the terminal's input stays open,
# so that nds reads the console until the test ends it.
# Usage: console.sh interrupt|surrogate CC NDS_EXE EMULATOR
set -euo pipefail

check=$1
cc=$2
nds=$3
emulator=$4
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
keepOpen=
cleanup() {
    [ -z "$keepOpen" ] || kill "$keepOpen" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

"$cc" -std=c99 -Wall -Wextra -pedantic -Werror "$here/console.c" -o "$work/console.exe"
cp "$nds" "$work/nds.exe"
cd "$work"
mkfifo input
sleep 120 >input &
keepOpen=$!
timeout 90 script -qec "'$emulator' console.exe $check nds.exe report.txt rows.tsv" /dev/null \
    <input >script.log 2>&1 || true
report=$(tr -d '\r' <report.txt 2>/dev/null || echo "no report")
echo "$report"
case "$check" in
    interrupt)
        [ "$report" = "while nds read: page 65001, waiting 1; nds ended 1; page 866" ] || {
            echo "FAIL: the code page after Ctrl+C is not the one before" >&2
            exit 1
        }
        ;;
    surrogate)
        # A crash is status c0000005; the 𝟏 is no amount, so 1.
        [ "$report" = "nds ended 1, status 1" ] || {
            echo "FAIL: nds.exe did not read the console to its end" >&2
            exit 1
        }
        cat rows.tsv
        [ "$(cut -f 1,6,8 rows.tsv | tail -n +2)" = "$(printf '1180\t180.00\t\n𝟏5\t\tНеверный формат входных данных!')" ] || {
            echo "FAIL: the rows are not those of 1180 and 𝟏5" >&2
            exit 1
        }
        ;;
esac
