#!/usr/bin/env bash
# Installs the library packages' components of a build into a scratch prefix
# and builds C programs of someone else's against them, as C99 with every
# warning an error, through pkg-config and through find_package(nds) in a C
# project: c/consumer.c, which runs the shared table of cases and the C
# interface's checks on the shared library; c/plugin.c, a shared object
# that links the static archive and must export none of its names, loaded
# and closed by c/load_plugin.c, and the same plugin on the shared library,
# which must leave with it; and c/at_exit.c, which calculates in an atexit
# handler and a thread's last destructor, on the shared library and on the
# archive.
# Usage: c_consume.sh BUILD_DIR SOURCE_DIR CC "CFLAGS" VERSION LIBDIR
set -euo pipefail

build=$1
source=$2
cc=$3
cflags=$4
version=$5
libdir=$6
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
jobs=$(nproc)
read -ra extraflags <<<"$cflags"
strict=(-std=c99 -Wall -Wextra -pedantic -Werror "${extraflags[@]}")

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
# Prints the output of a step only when it fails.
quiet() {
    local log=$work/step.log
    if ! "$@" >"$log" 2>&1; then
        cat "$log" >&2
        return 1
    fi
}

for component in libnds2 libnds-dev; do
    quiet cmake --install "$build" --prefix "$prefix" --component "$component"
done

# The table as lines of tab-separated fields, which C reads without a JSON
# parser.
cases=$work/cases.tsv
count=$(python3 "$here/cases_tsv.py" "$source/tests/data/cases.json" "$cases")

# Runs the consumer and checks that it ran every case of the table.
run_consumer() {
    local name=$1 output
    shift
    if ! output=$("$@" "$cases" 2>&1); then
        fail "$name: $output"
        return
    fi
    [ "$(tail -n 1 <<<"$output")" = "$count cases" ] || fail "$name printed: $output"
    printf '%s: %s\n' "$name" "$(grep '^longest line' <<<"$output")"
}
# Fails unless PROGRAM loads libnds.so.2 from under the prefix.
check_shared() {
    local resolved
    resolved=$(ldd "$1" | awk '$1 == "libnds.so.2" { print $3 }')
    case "$resolved" in
        "$prefix"/*) ;;
        *) fail "$(basename "$1") loads libnds.so.2 from '${resolved:-nowhere}', not from $prefix" ;;
    esac
}
# Fails when a plugin exports a name of the library, needs libnds.so, or
# cannot be loaded, used and closed.
check_plugin() {
    local plugin=$1 exported
    exported=$(nm -D --defined-only "$plugin" | awk '{ print $NF }')
    grep -qx plugin_vat <<<"$exported" || fail "$(basename "$plugin") does not export plugin_vat"
    exported=$(grep -E '^(nds_|_ZN3nds|_ZNK3nds|_ZT[ISV]N3nds)' <<<"$exported" || true)
    [ -z "$exported" ] || fail "$(basename "$plugin") exports the library's $(tr '\n' ' ' <<<"$exported")"
    if readelf -d "$plugin" | grep -q 'NEEDED.*\[libnds\.so'; then
        fail "$(basename "$plugin") needs libnds.so, but links the archive"
    fi
    quiet "$work/load_plugin" "$plugin" ||
        fail "$(basename "$plugin") cannot be loaded, closed and unloaded"
}

# Runs at_exit, which prints "at exit OK" from its atexit handler, last.
check_at_exit() {
    local name=$1 output status=0
    shift
    output=$("$@" 2>&1) || status=$?
    if [ "$status" -ne 0 ] || [ "$(tail -n 1 <<<"$output")" != "at exit OK" ]; then
        fail "$name: exit status $status: ${output:-no output}"
    fi
}

quiet "$cc" "${strict[@]}" "$here/c/load_plugin.c" -o "$work/load_plugin" -ldl

# --- pkg-config --------------------------------------------------------------
export PKG_CONFIG_LIBDIR=$prefix/$libdir/pkgconfig
read -ra pcflags < <(pkg-config --cflags --libs nds)
if quiet "$cc" "${strict[@]}" -DNDS_EXPECTED_VERSION="\"$version\"" "$here/c/consumer.c" \
    "${pcflags[@]}" -o "$work/pc-consumer"; then
    export LD_LIBRARY_PATH=$prefix/$libdir
    check_shared "$work/pc-consumer"
    run_consumer "pkg-config consumer" "$work/pc-consumer"
    unset LD_LIBRARY_PATH
else
    fail "the pkg-config consumer does not build"
fi
if quiet "$cc" "${strict[@]}" "$here/c/at_exit.c" "${pcflags[@]}" -pthread -o "$work/at-exit"; then
    check_at_exit "at_exit on libnds.so.2" env LD_LIBRARY_PATH="$prefix/$libdir" "$work/at-exit"
else
    fail "at_exit.c does not build on the shared library"
fi
# A plugin on the shared library: after dlclose, neither it nor
# libnds.so.2 may stay in the process.
if quiet "$cc" "${strict[@]}" -shared -fPIC "$here/c/plugin.c" "${pcflags[@]}" \
    -o "$work/pc-shared-plugin.so"; then
    LD_LIBRARY_PATH=$prefix/$libdir quiet "$work/load_plugin" "$work/pc-shared-plugin.so" \
        libnds.so.2 || fail "the plugin on libnds.so.2 is not loaded, used and unloaded with it"
else
    fail "the plugin on the shared library does not build"
fi
# pkg-config --static carries the exclusion of the archive's names and the
# C++ run-time libraries, but cannot make a shared object take libnds.a
# over libnds.so: the plugin names the archive in place of -lnds, as the
# README says.
read -ra pcstatic < <(pkg-config --cflags --static --libs nds)
for i in "${!pcstatic[@]}"; do
    [ "${pcstatic[$i]}" != -lnds ] || pcstatic[i]=-l:libnds.a
done
if quiet "$cc" "${strict[@]}" -shared -fPIC "$here/c/plugin.c" "${pcstatic[@]}" \
    -o "$work/pc-plugin.so"; then
    check_plugin "$work/pc-plugin.so"
else
    fail "the pkg-config --static plugin does not build"
fi
if quiet "$cc" "${strict[@]}" "$here/c/at_exit.c" "${pcstatic[@]}" -pthread \
    -o "$work/at-exit-static"; then
    check_at_exit "at_exit on libnds.a" "$work/at-exit-static"
else
    fail "at_exit.c does not build on the archive"
fi
unset PKG_CONFIG_LIBDIR

# --- find_package(nds) in a C project ------------------------------------------
if quiet cmake -S "$here/c" -B "$work/cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="$cflags" -DCMAKE_PREFIX_PATH="$prefix" \
    -DNDS_PREFIX="$prefix" -DNDS_EXPECTED_VERSION="$version" &&
    quiet cmake --build "$work/cmake" -j"$jobs"; then
    check_shared "$work/cmake/consumer"
    # No LD_LIBRARY_PATH: the imported target's location becomes the rpath.
    run_consumer "find_package consumer" env -u LD_LIBRARY_PATH "$work/cmake/consumer"
    check_plugin "$work/cmake/plugin.so"
else
    fail "the C project does not configure or build"
fi

[ "$failures" -eq 0 ] || exit 1
echo "C consumers OK"
