#!/usr/bin/env bash
# Installs the library packages' components of a build into a scratch prefix
# and builds programs of someone else's against them, as a user of libnds2
# and libnds-dev would: one through find_package(nds), one through
# pkg-config. Then builds nds as a subproject of another project and checks
# that it brings none of its programs or tests along.
# Usage: install_consume.sh BUILD_DIR SOURCE_DIR CXX "CXXFLAGS" VERSION LIBDIR
set -euo pipefail

build=$1
source=$2
cxx=$3
cxxflags=$4
version=$5
libdir=$6
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
jobs=$(nproc)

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
# Fails unless PROGRAM loads libnds.so.2 from under the prefix (or, with
# "static", not at all).
check_libnds() {
    local program=$1 expect=$2 resolved
    resolved=$(ldd "$program" | awk '$1 == "libnds.so.2" { print $3 }')
    if [ "$expect" = static ]; then
        [ -z "$resolved" ] || fail "$(basename "$program") loads $resolved, but links the archive"
    else
        case "$resolved" in
            "$prefix"/*) ;;
            *) fail "$(basename "$program") loads libnds.so.2 from '${resolved:-nowhere}', not from $prefix" ;;
        esac
    fi
}
# Runs a consumer and checks what it printed besides its exit status.
run_consumer() {
    local name=$1 output
    shift
    if ! output=$("$@" 2>&1); then
        fail "$name: $output"
        return
    fi
    [ "$output" = $'1180,00\nодна тысяча сто восемьдесят рублей 00 копеек' ] ||
        fail "$name printed: $output"
}

# --- The two library packages, each into the prefix -----------------------
quiet cmake --install "$build" --prefix "$prefix" --component libnds2
# libnds2 alone is the shared library and its documents, nothing a build needs.
shared=$(cd "$prefix" && find . \( -type f -o -type l \) | LC_ALL=C sort | tr '\n' ' ')
# The file is named after the SONAME's number, not the calculator's major
# version, so that it never clashes with the file of another SONAME.
IFS=. read -r _ minor patch _ <<<"$version"
[ "$shared" = "./$libdir/libnds.so.2 ./$libdir/libnds.so.2.$minor.$patch ./share/doc/libnds2/changelog.gz ./share/doc/libnds2/copyright " ] ||
    fail "libnds2 installs: $shared"
soname=$(readelf -d "$prefix/$libdir/libnds.so.2" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = libnds.so.2 ] || fail "the SONAME is '$soname'"

quiet cmake --install "$build" --prefix "$prefix" --component libnds-dev
for file in include/nds/nds.h include/nds/version.h "$libdir/libnds.so" "$libdir/libnds.a" \
    "$libdir/cmake/nds/nds-config.cmake" "$libdir/cmake/nds/nds-config-version.cmake" \
    "$libdir/pkgconfig/nds.pc" share/doc/libnds-dev/copyright share/doc/libnds-dev/changelog.gz; do
    [ -e "$prefix/$file" ] || fail "libnds-dev does not install $file"
done
# Only the headers of the interface: no internal header (lib/money/Money.h and
# the like) may be needed by, or shipped to, a user.
extra=$(cd "$prefix/include" && find . -type f ! -path './nds/*')
[ -z "$extra" ] || fail "headers outside include/nds: $extra"

# --- find_package(nds 1.0 CONFIG REQUIRED) ----------------------------------
if quiet cmake -S "$here/consumer" -B "$work/cmake-consumer" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_PREFIX_PATH="$prefix" \
    -DNDS_PREFIX="$prefix" -DNDS_EXPECTED_VERSION="$version" &&
    quiet cmake --build "$work/cmake-consumer" -j"$jobs"; then
    # No LD_LIBRARY_PATH: the imported target's location becomes the rpath.
    check_libnds "$work/cmake-consumer/app" shared
    run_consumer "find_package consumer" env -u LD_LIBRARY_PATH "$work/cmake-consumer/app"
    check_libnds "$work/cmake-consumer/app_static" static
    run_consumer "find_package consumer of nds::nds_static" "$work/cmake-consumer/app_static"
else
    fail "the find_package consumer does not build"
fi

# --- pkg-config --cflags --libs nds -----------------------------------------
# PKG_CONFIG_LIBDIR, not only PKG_CONFIG_PATH: an nds.pc installed on this
# machine must not stand in for the one under test.
export PKG_CONFIG_LIBDIR=$prefix/$libdir/pkgconfig
if [ "$(pkg-config --variable=prefix nds)" != "$prefix" ]; then
    fail "nds.pc has prefix '$(pkg-config --variable=prefix nds)', not $prefix"
fi
[ "$(pkg-config --modversion nds)" = "$version" ] ||
    fail "nds.pc has version '$(pkg-config --modversion nds)', not $version"
read -ra pcflags < <(pkg-config --cflags --libs nds)
read -ra extraflags <<<"$cxxflags"
if quiet "$cxx" -std=c++20 -Wall -Wextra -Wconversion -Werror "${extraflags[@]}" \
    -DNDS_EXPECTED_VERSION="\"$version\"" "$here/consumer/main.cpp" "${pcflags[@]}" \
    -o "$work/pc-consumer"; then
    export LD_LIBRARY_PATH=$prefix/$libdir
    check_libnds "$work/pc-consumer" shared
    run_consumer "pkg-config consumer" "$work/pc-consumer"
    unset LD_LIBRARY_PATH
else
    fail "the pkg-config consumer does not build"
fi
unset PKG_CONFIG_LIBDIR

# --- add_subdirectory of the sources ------------------------------------------
parentPrefix=$work/parent-prefix
if quiet cmake -S "$here/parent" -B "$work/parent" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$cxxflags" -DNDS_SOURCE_DIR="$source" \
    -DNDS_CONSUMER="$here/consumer/main.cpp" -DNDS_EXPECTED_VERSION="$version" &&
    quiet cmake --build "$work/parent" -j"$jobs"; then
    run_consumer "subproject consumer" "$work/parent/app"
    tests=$(ctest --test-dir "$work/parent" -N | sed -n 's/^Total Tests: //p')
    [ "$tests" = 1 ] || fail "the parent has $tests tests, not only its own one"
    [ ! -e "$work/parent/nds/cli/nds" ] || fail "the subproject built nds"
    quiet cmake --install "$work/parent" --prefix "$parentPrefix"
    installed=$(cd "$parentPrefix" && find . \( -type f -o -type l \) | LC_ALL=C sort | tr '\n' ' ')
    [ "$installed" = "./bin/app " ] || fail "installing the parent installs: $installed"
else
    fail "the parent project does not build"
fi

[ "$failures" -eq 0 ] || exit 1
echo "install and consume OK"
