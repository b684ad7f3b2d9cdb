# shellcheck shell=bash
# Sourced: a private PostgreSQL server with the extension nds of a build,
# for the tests and the benchmark. Nothing is written outside its folder.
#
#   nds_pg_workdir NAME
#       Prints a new temporary folder for nds_pg_start: in /tmp as root, since
#       the user postgres must reach it, otherwise in TMPDIR.
#   nds_pg_start PG_CONFIG BUILD_DIR WORK_DIR [PRELOAD]
#       Installs the component postgresql-15-nds of BUILD_DIR into a copy of
#       the server's tree in WORK_DIR, creates a cluster there (initdb) and
#       starts it (pg_ctl) on a Unix socket in WORK_DIR/sock, with no TCP
#       port. As root, the server runs as the user postgres. PRELOAD, for a
#       module built with the sanitizers, is the libraries the server runs
#       with in LD_PRELOAD (their run-time first). Then sets NDS_PG_BINDIR
#       (psql and friends), NDS_PG_HOST, NDS_PG_PORT, NDS_PG_USER and
#       NDS_PG_LOG.
#   nds_pg_stop
#       Stops the server, if one was started; safe to call twice, so the
#       caller's EXIT trap can call it whatever happened.
#   nds_pg_psql ARGS...
#       psql on the server, without .psqlrc, stopping at the first error.

nds_pg_data=
nds_pg_ctl=
nds_pg_binary=

# Runs a command as the user that owns the cluster.
nds_pg_as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

nds_pg_workdir() {
    local base=${TMPDIR:-/tmp}
    [ "$(id -u)" -ne 0 ] || base=/tmp
    mktemp -d "$base/$1.XXXXXX"
}

nds_pg_start() {
    local pg_config=$1 build=$2 work=$3 preload=${4:-}
    local bindir pkglibdir sharedir root dir entry
    bindir=$("$pg_config" --bindir)
    pkglibdir=$("$pg_config" --pkglibdir)
    sharedir=$("$pg_config" --sharedir)

    # The server finds its share and lib folders relative to its executable,
    # after resolving links. So a copy of the executable, with the system's
    # folders linked entry by entry beside the extension's own files, is a
    # server that loads this build's nds and CREATE EXTENSION finds its
    # control file, while the system's folders stay untouched.
    root=$work/root
    nds_pg_binary=$root$bindir/postgres
    mkdir -p "$root$bindir"
    cp "$bindir/postgres" "$nds_pg_binary"
    # DESTDIR, not --prefix: an absolute install folder lands in root too.
    DESTDIR=$root "${CMAKE_COMMAND:-cmake}" --install "$build" --prefix /usr --component postgresql-15-nds >/dev/null
    for dir in "$sharedir" "$sharedir/extension" "$pkglibdir"; do
        mkdir -p "$root$dir"
        for entry in "$dir"/*; do
            [ -e "$root$dir/${entry##*/}" ] || ln -s "$entry" "$root$dir/"
        done
    done

    mkdir -p "$work/sock"
    if [ "$(id -u)" -eq 0 ]; then
        # The server refuses to run as root.
        chown -R postgres: "$work"
    fi
    nds_pg_data=$work/data
    nds_pg_as_owner "$bindir/initdb" --pgdata="$nds_pg_data" --username=postgres --auth=trust \
        --encoding=UTF8 --no-locale --no-sync >"$work/initdb.log" 2>&1 || {
        cat "$work/initdb.log" >&2
        return 1
    }
    # The cluster's own file, so no quoting through pg_ctl's shell.
    cat >>"$nds_pg_data/postgresql.conf" <<EOF
listen_addresses = ''
unix_socket_directories = '$work/sock'
port = 5432
fsync = off
synchronous_commit = off
max_connections = 20
lc_messages = 'C'
EOF
    NDS_PG_BINDIR=$bindir
    NDS_PG_HOST=$work/sock
    NDS_PG_PORT=5432
    NDS_PG_USER=postgres
    NDS_PG_LOG=$work/server.log

    local environment=() library preloaded=()
    if [ -n "$preload" ]; then
        # Copied beside the server, which may not be able to read the build
        # folder once it runs as postgres.
        mkdir -p "$work/preload"
        for library in $preload; do
            cp "$library" "$work/preload/"
            preloaded+=("$work/preload/${library##*/}")
        done
        # The server itself is not instrumented, and it keeps its memory until
        # exit on purpose: leak reports would be about the server, not nds.
        environment=(LD_PRELOAD="${preloaded[*]}"
            ASAN_OPTIONS=detect_leaks=0:halt_on_error=1:abort_on_error=1
            UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1)
    fi
    # Set before the start: a start that timed out may still leave a server.
    nds_pg_ctl=$bindir/pg_ctl
    nds_pg_as_owner env "${environment[@]}" "$nds_pg_ctl" start --pgdata="$nds_pg_data" \
        --log="$NDS_PG_LOG" --wait --timeout=60 -p "$nds_pg_binary" >/dev/null || {
        echo "The server did not start; its log:" >&2
        cat "$NDS_PG_LOG" >&2
        return 1
    }
}

nds_pg_stop() {
    [ -n "$nds_pg_ctl" ] || return 0
    nds_pg_as_owner "$nds_pg_ctl" stop --pgdata="$nds_pg_data" --mode=fast --wait >/dev/null 2>&1 ||
        nds_pg_as_owner "$nds_pg_ctl" stop --pgdata="$nds_pg_data" --mode=immediate >/dev/null 2>&1 ||
        true
    # A server that hung before it wrote its PID file is out of pg_ctl's
    # reach; the copied executable belongs to this cluster alone.
    local process
    for process in /proc/[0-9]*; do
        if [ "$(readlink "$process/exe" 2>/dev/null)" = "$nds_pg_binary" ]; then
            kill -KILL "${process#/proc/}" 2>/dev/null || true
        fi
    done
    nds_pg_ctl=
}

nds_pg_psql() {
    "$NDS_PG_BINDIR/psql" --no-psqlrc --host="$NDS_PG_HOST" --port="$NDS_PG_PORT" \
        --username="$NDS_PG_USER" --set=ON_ERROR_STOP=1 "$@"
}
