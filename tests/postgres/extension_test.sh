#!/usr/bin/env bash
# The extension nds in a PostgreSQL server of its own: installs the build's
# component into a private copy of the server's tree, starts a cluster in a
# temporary folder on a Unix socket, runs one check and stops the server
# again, whatever happened.
#
#   extension_test.sh CHECK PG_CONFIG BUILD_DIR SOURCE_DIR OUTPUT_DIR [PRELOAD]
#
# CHECK is one of
#   regress       pg_regress: sql/*.sql against expected/*.out
#   shared-cases  the table tests/data/cases.json through nds_calculate
#   memory        rows and failures keep no memory (skipped under the
#                 sanitizers, whose quarantine holds freed memory on purpose)
# PRELOAD, for a build with the sanitizers, is what the server runs with in
# LD_PRELOAD (their run-time first); any sanitizer report in the server's log
# then fails the check.
set -euo pipefail

check=$1 pg_config=$2 build=$3 source=$4 output=$5 preload=${6:-}
here=$source/tests/postgres

if [ "$check" = memory ] && [ -n "$preload" ]; then
    echo "memory: not measured under AddressSanitizer"
    exit 77
fi

# shellcheck source=pg_server.sh
source "$here/pg_server.sh"
work=$(nds_pg_workdir nds-pg)
# shellcheck disable=SC2317 # called by the trap
cleanup() {
    nds_pg_stop
    rm -rf "$work"
}
trap cleanup EXIT

nds_pg_start "$pg_config" "$build" "$work" "$preload"

status=0
case $check in
    regress)
        rm -rf "$output"
        mkdir -p "$output"
        "$("$pg_config" --pkglibdir)/pgxs/src/test/regress/pg_regress" \
            --bindir="$NDS_PG_BINDIR" --host="$NDS_PG_HOST" --port="$NDS_PG_PORT" \
            --user="$NDS_PG_USER" --encoding=UTF8 --dbname=contrib_regression \
            --inputdir="$here" --outputdir="$output" nds nds_encoding nds_owner nds_versions || status=$?
        if [ "$status" -ne 0 ] && [ -f "$output/regression.diffs" ]; then
            cat "$output/regression.diffs"
        fi
        ;;
    shared-cases)
        "${PYTHON:-python3}" "$here/shared_cases.py" "$source/tests/data/cases.json" \
            "$NDS_PG_BINDIR/psql" --no-psqlrc --host="$NDS_PG_HOST" --port="$NDS_PG_PORT" \
            --username="$NDS_PG_USER" --dbname=postgres --set=ON_ERROR_STOP=1 || status=$?
        ;;
    memory)
        nds_pg_psql --dbname=postgres --quiet --file="$here/memory.sql" || status=$?
        ;;
    *)
        echo "unknown check $check" >&2
        exit 2
        ;;
esac

nds_pg_stop
# A backend that crashed, or a sanitizer's report, fails the check even when
# the output looked right.
if grep -E "terminated by signal|AddressSanitizer|runtime error:|LeakSanitizer" "$NDS_PG_LOG"; then
    echo "The server's log shows a crash or a sanitizer report:" >&2
    cat "$NDS_PG_LOG" >&2
    status=1
fi
exit "$status"
