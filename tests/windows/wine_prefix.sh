#!/usr/bin/env bash
# The wine prefix in which the Windows build's tests run, made once per test
# run (the fixture wine_prefix) and removed at its end, whatever the tests
# did. A prefix that a killed run left behind is removed before the new one
# is made, so that no run inherits another's registry.
# Usage: wine_prefix.sh setup|cleanup PREFIX
set -euo pipefail

action=$1
export WINEPREFIX=$2 WINEDEBUG=-all
# Neither the .NET run-time nor the HTML engine is wanted: without them the
# prefix is made in seconds, and nothing asks to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="

stop_server() {
    if [ -d "$WINEPREFIX" ]; then
        wineserver -k 2>/dev/null || true
        wineserver -w 2>/dev/null || true
    fi
}

case "$action" in
    setup)
        stop_server
        rm -rf "$WINEPREFIX"
        # Wine's own processes outlive wineboot for a while; with ctest's
        # pipes open they would hold the test until they end.
        log=$(mktemp)
        trap 'rm -f "$log"' EXIT
        if ! wineboot -i </dev/null >"$log" 2>&1; then
            cat "$log" >&2
            exit 1
        fi
        # One server for the whole run, in place of the one that wineboot
        # started: that one quits a few seconds after the last program, and
        # the next would wait a second for a new one.
        wineserver -w
        wineserver -p </dev/null >/dev/null 2>&1
        # The prefix's services start with the first program and live as
        # long as the server. Started here, they hold no test's output open,
        # which ctest would wait on for ever.
        wineboot </dev/null >/dev/null 2>&1
        ;;
    cleanup)
        stop_server
        rm -rf "$WINEPREFIX"
        ;;
    *)
        echo "usage: wine_prefix.sh setup|cleanup PREFIX" >&2
        exit 2
        ;;
esac
