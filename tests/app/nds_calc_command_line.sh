#!/usr/bin/env bash
# Runs the real nds-calc with bad option values: each must end at once with
# status 2, its message on standard error and nothing on standard output, and
# no window (a window would keep it running until the time-out). --help and
# --version answer on standard output without a display.
# Usage: nds_calc_command_line.sh NDS_CALC
set -uo pipefail

app=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# No display at all: whatever opened a window could not, and would fail.
run() {
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen \
        timeout 20 "$app" "$@" >"$work/out" 2>"$work/err"
}

expectRefused() {
    local message=$1
    shift
    run "$@"
    local status=$?
    [ "$status" -eq 2 ] || fail "nds-calc $* exited with $status, not 2"
    [ ! -s "$work/out" ] || fail "nds-calc $* wrote to standard output: $(cat "$work/out")"
    [ "$(head -n 1 "$work/err")" = "nds-calc: $message" ] ||
        fail "nds-calc $* said '$(head -n 1 "$work/err")', not 'nds-calc: $message'"
}

for rate in 101 abc -1; do
    expectRefused "--rate: the rate must be a whole number from 0 to 100, not '$rate'" --rate "$rate"
done
expectRefused "--rounding: 'down' is not one of: auto, calculator, half-up" --rounding down
expectRefused "Unknown option 'decimal-separator'." --decimal-separator ,

run --help
status=$?
[ "$status" -eq 0 ] || fail "nds-calc --help exited with $status"
grep -q '^Usage: nds-calc \[OPTIONS\]$' "$work/out" || fail "nds-calc --help printed no usage line"
grep -q -- '--rounding auto|calculator|half-up' "$work/out" || fail "nds-calc --help does not name --rounding"
grep -q '^  auto        calculator at the standard rate' "$work/out" || fail "nds-calc --help does not explain auto"

run --version
status=$?
[ "$status" -eq 0 ] || fail "nds-calc --version exited with $status"
grep -Eq '^nds-calc [0-9]+(\.[0-9]+)+$' "$work/out" || fail "nds-calc --version printed '$(cat "$work/out")'"

if [ "$failures" -ne 0 ]; then
    echo "$failures failed" >&2
    exit 1
fi
echo "nds-calc command line: all passed"
