#!/usr/bin/env bash
# nds.dll loaded and freed at run time, as a plugin host does
# (dll_unload.c): 2000 rounds of LoadLibrary, a calculation and FreeLibrary,
# each of which must unmap the DLL; a thread that calculated must end after
# the DLL was freed; and a process that ran 8000 short threads through the
# DLL must exit, in each of several runs, since such a hang came in some
# runs and not in others. A hang is a failure after its time limit.
# Usage: dll_unload.sh CC DLL INCLUDE_DIR BUILD_INCLUDE_DIR EMULATOR
set -euo pipefail

cc=$1
dll=$2
include=$3
buildInclude=$4
emulator=$5
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

"$cc" -std=c99 -Wall -Wextra -pedantic -Werror -I"$include" -I"$buildInclude" \
    "$here/dll_unload.c" -o "$work/dll_unload.exe"
cp "$dll" "$work/nds.dll"
cd "$work"

# run SECONDS ARGUMENTS...: the program must print "ok" and exit in time.
run() {
    local limit=$1 status=0 output
    shift
    output=$(timeout "$limit" "$emulator" dll_unload.exe "$@" 2>&1) || status=$?
    output=$(tr -d '\r' <<<"$output")
    if [ "$status" -eq 124 ]; then
        echo "FAIL: dll_unload.exe $* did not exit within $limit s: $output" >&2
        failures=$((failures + 1))
    elif [ "$status" -ne 0 ] || [ "$output" != ok ]; then
        echo "FAIL: dll_unload.exe $*: status $status: $output" >&2
        failures=$((failures + 1))
    else
        echo "dll_unload.exe $*: ok"
    fi
}

run 120 cycles 2000
run 60 thread-exit
for attempt in 1 2 3 4 5; do
    run 60 threads 8000
done
[ "$failures" -eq 0 ]
