#!/usr/bin/env bash
# Installs libnds-dev's files into a scratch prefix and checks the headers a
# user gets: the include folder holds the library's interface and nothing
# else (nds/nds.h, nds/version.h, nds/export.h and nds/c.h), and each of them
# compiles on its own against that folder alone: the C++ header as C++20,
# the C header as C99 and as C++, with every warning an error. A header that
# includes one that is not installed fails here, not in a user's build.
# Usage: installed_headers.sh BUILD_DIR CXX CC
set -euo pipefail

build=$1
cxx=$2
cc=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
include=$prefix/include

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" --component libnds-dev >/dev/null

installed=$(cd "$include" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ')
expected="nds/c.h nds/export.h nds/nds.h nds/version.h "
[ "$installed" = "$expected" ] ||
    fail "the installed headers are: ${installed}expected exactly: $expected"

# Compiles `#include <HEADER>` alone with COMPILER and FLAGS, and fails
# unless every nds header it reads is one under the prefix: an nds installed
# on this machine must not stand in for a header that was not installed.
compiles_alone() {
    local header=$1 compiler=$2 outside
    shift 2
    # The typedef, because ISO C has no empty translation unit.
    if ! printf '#include <%s>\ntypedef int alone;\n' "$header" |
        "$compiler" "$@" -Werror -I"$include" -fsyntax-only -MD -MF "$work/deps" -MT header - \
            2>"$work/errors"; then
        fail "$header does not compile alone with $*: $(cat "$work/errors")"
        return
    fi
    outside=$(tr ' \\' '\n\n' <"$work/deps" | grep '/nds/' | grep -v "^$include/" || true)
    [ -z "$outside" ] || fail "$header with $* reads headers from outside the prefix: $outside"
}

cxxflags=(-x c++ -std=c++20 -Wall -Wextra -Wconversion -pedantic)
cflags=(-x c -std=c99 -Wall -Wextra -pedantic)
for header in $installed; do
    [ -f "$include/$header" ] || continue
    compiles_alone "$header" "$cxx" "${cxxflags[@]}"
done
for header in nds/c.h nds/version.h; do
    [ -f "$include/$header" ] || continue
    compiles_alone "$header" "$cc" "${cflags[@]}"
done
# The C header also compiles as the C++ of a program that is older than
# the library's own.
[ ! -f "$include/nds/c.h" ] ||
    compiles_alone nds/c.h "$cxx" -x c++ -std=c++11 -Wall -Wextra -Wconversion -pedantic

[ "$failures" -eq 0 ] || exit 1
echo "installed headers OK: $installed"
