#!/usr/bin/env bash
# Ctrl+C while nds.exe waits for typed amounts puts the console's output
# code page back (console_interrupt.c). wine gives a program a console of
# its own when its terminal is a pseudo-terminal, which script(1) makes; the
# terminal's input stays open, so that nds waits for input until Ctrl+C.
# Usage: console_interrupt.sh CC NDS_EXE EMULATOR
set -euo pipefail

cc=$1
nds=$2
emulator=$3
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
keepOpen=
cleanup() {
    [ -z "$keepOpen" ] || kill "$keepOpen" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

"$cc" -std=c99 -Wall -Wextra -pedantic -Werror "$here/console_interrupt.c" \
    -o "$work/console_interrupt.exe"
cp "$nds" "$work/nds.exe"
cd "$work"
mkfifo input
sleep 120 >input &
keepOpen=$!
timeout 90 script -qec "'$emulator' console_interrupt.exe nds.exe report.txt" /dev/null \
    <input >script.log 2>&1 || true
report=$(tr -d '\r' <report.txt 2>/dev/null || echo "no report")
echo "$report"
case "$report" in
    "while nds read: page 65001, waiting 1; nds ended 1; page 866") ;;
    *)
        echo "FAIL: the code page after Ctrl+C is not the one before" >&2
        exit 1
        ;;
esac
