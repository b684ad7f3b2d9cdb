#!/usr/bin/env bash
# Runs the test of the option words across the front ends with SQL on a
# private PostgreSQL server, which it starts in a temporary folder with the
# extension of a build and stops again, whatever happens.
#
#   words_across_front_ends.sh PG_CONFIG BUILD_DIR [PRELOAD] -- COMMAND ...
#
# COMMAND (words_across_front_ends.py and its arguments) gets the psql that
# reaches the server appended as --psql PSQL ARGS... PRELOAD, given only
# when the module is built with the sanitizers, is what the server runs with in
# LD_PRELOAD (see pg_server.sh); a sanitizer's report or a crash in the
# server's log fails the test.
set -euo pipefail

pg_config=$1 build=$2 preload=
shift 2
if [ "${1:-}" != -- ]; then
    preload=$1
    shift
fi
if [ "${1:-}" != -- ] || [ $# -lt 2 ]; then
    echo "usage: words_across_front_ends.sh PG_CONFIG BUILD_DIR [PRELOAD] -- COMMAND ..." >&2
    exit 2
fi
shift

# shellcheck source=postgres/pg_server.sh
source "$(dirname "$0")/postgres/pg_server.sh"
work=$(nds_pg_workdir nds-words)
# shellcheck disable=SC2317 # called by the trap
cleanup() {
    nds_pg_stop
    rm -rf "$work"
}
trap cleanup EXIT

nds_pg_start "$pg_config" "$build" "$work" "$preload"

status=0
"$@" --psql "$NDS_PG_BINDIR/psql" --no-psqlrc --host="$NDS_PG_HOST" --port="$NDS_PG_PORT" \
    --username="$NDS_PG_USER" --dbname=postgres --set=ON_ERROR_STOP=1 || status=$?

nds_pg_stop
if grep -E "terminated by signal|AddressSanitizer|runtime error:|LeakSanitizer" "$NDS_PG_LOG"; then
    echo "The server's log shows a crash or a sanitizer report:" >&2
    cat "$NDS_PG_LOG" >&2
    status=1
fi
exit "$status"
