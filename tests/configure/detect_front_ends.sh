#!/usr/bin/env bash
# Which optional front ends a configure turns on by itself, with stand-ins
# for what each needs: a pg_config that answers as postgresql-client-15's
# does (its server include folder named, but empty) or as
# postgresql-server-dev-15's, of PostgreSQL 15 or another; a LibreOffice
# folder with or without the SDK's files; Python without pybind11 (Python's
# own headers FindPython finds beside the interpreter, stand-in or not). Each case configures the project afresh (the library
# alone, which is quick) and reads NDS_POSTGRES, NDS_PYTHON and NDS_CALC back
# from the cache; the preset run must leave all three off even where
# everything is there.
# Usage: detect_front_ends.sh CMAKE SOURCE_DIR GENERATOR CXX_COMPILER
set -euo pipefail

cmake=$1
source=$2
generator=$3
cxx=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A pg_config that prints VERSION for --version and INCLUDES for
# --includedir-server, and the folders of Debian's layout for the rest.
standInPgConfig() {
    local file=$1 version=$2 includes=$3
    mkdir -p "$(dirname "$file")"
    cat >"$file" <<STANDIN
#!/bin/sh
case "\$1" in
--version) echo "PostgreSQL $version" ;;
--includedir-server) echo "$includes" ;;
--bindir) echo /usr/lib/postgresql/15/bin ;;
--pkglibdir) echo /usr/lib/postgresql/15/lib ;;
--sharedir) echo /usr/share/postgresql/15 ;;
*) echo "pg_config: unknown option \$1" >&2; exit 1 ;;
esac
STANDIN
    chmod +x "$file"
}

# The client's: the folder it names is not there.
standInPgConfig "$work/client/pg_config" 15.4 "$work/client/include/server"
# The server's development files: postgres.h in the folder it names.
mkdir -p "$work/server/include/server"
: >"$work/server/include/server/postgres.h"
standInPgConfig "$work/server/pg_config" 15.4 "$work/server/include/server"
# The client's again, with the folder there but empty, as after a removal.
mkdir -p "$work/emptied/include/server"
standInPgConfig "$work/emptied/pg_config" 15.4 "$work/emptied/include/server"
# Another version's, with its headers.
mkdir -p "$work/pg16/include/server"
: >"$work/pg16/include/server/postgres.h"
standInPgConfig "$work/pg16/pg_config" 16.1 "$work/pg16/include/server"
# One that fails.
mkdir -p "$work/broken"
printf '#!/bin/sh\nexit 1\n' >"$work/broken/pg_config"
chmod +x "$work/broken/pg_config"

# A LibreOffice folder with the SDK's files (libreoffice-dev and
# libreoffice-dev-common) and the office's type libraries, and one where the
# SDK's headers are missing.
loFiles=(sdk/bin/unoidl-write sdk/bin/cppumaker sdk/include/cppuhelper/implbase3.hxx
    sdk/lib/libuno_cppuhelpergcc3.so sdk/lib/libuno_cppu.so sdk/lib/libuno_sal.so
    program/types.rdb program/types/offapi.rdb)
for lo in lo lo-noheaders; do
    for file in "${loFiles[@]}"; do
        mkdir -p "$work/$lo/$(dirname "$file")"
        : >"$work/$lo/$file"
    done
    chmod +x "$work/$lo/sdk/bin/"*
done
rm "$work/lo-noheaders/sdk/include/cppuhelper/implbase3.hxx"

failures=0
case=0
# expect NAME WANTED ARGS...: WANTED is "POSTGRES PYTHON CALC" as ON/OFF, or
# "fails: TEXT" for a configure that must stop with TEXT in its output.
expect() {
    local name=$1 wanted=$2 status=0 got
    shift 2
    case=$((case + 1))
    local dir=$work/build$case
    "$cmake" -S "$source" -B "$dir" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
        -DBUILD_TESTING=OFF -DNDS_BENCH=OFF "$@" >"$dir.log" 2>&1 || status=$?
    if [[ $wanted == fails:* ]]; then
        if [ "$status" -eq 0 ]; then
            echo "FAIL: $name: the configure succeeded; it must stop with '${wanted#fails: }'" >&2
            failures=$((failures + 1))
        elif ! grep -qF "${wanted#fails: }" "$dir.log"; then
            echo "FAIL: $name: the configure stopped without '${wanted#fails: }':" >&2
            tail -n 20 "$dir.log" >&2
            failures=$((failures + 1))
        else
            echo "ok: $name: stops with '${wanted#fails: }'"
        fi
        return
    fi
    if [ "$status" -ne 0 ]; then
        echo "FAIL: $name: the configure failed:" >&2
        tail -n 20 "$dir.log" >&2
        failures=$((failures + 1))
        return
    fi
    got=$(for option in POSTGRES PYTHON CALC; do
        sed -n "s/^NDS_$option:BOOL=//p" "$dir/CMakeCache.txt"
    done | paste -sd ' ')
    if [ "$got" != "$wanted" ]; then
        echo "FAIL: $name: NDS_POSTGRES NDS_PYTHON NDS_CALC are '$got', not '$wanted'" >&2
        failures=$((failures + 1))
    else
        echo "ok: $name: $got"
    fi
}

# The library alone: the programs' packages do not matter here.
lib=(-DNDS_PROGRAMS=OFF -DNDS_INSTALL=OFF)
noPython=(-DNDS_PYTHON=OFF)
noCalc=(-DNDS_CALC=OFF)
noPostgres=(-DNDS_POSTGRES=OFF)

expect "pg_config of the client, no server headers" "OFF OFF OFF" "${lib[@]}" "${noPython[@]}" \
    "${noCalc[@]}" -DNDS_PG_CONFIG="$work/client/pg_config"
expect "pg_config of the client, its server folder empty" "OFF OFF OFF" "${lib[@]}" \
    "${noPython[@]}" "${noCalc[@]}" -DNDS_PG_CONFIG="$work/emptied/pg_config"
expect "pg_config with the server headers" "ON OFF OFF" "${lib[@]}" "${noPython[@]}" \
    "${noCalc[@]}" -DNDS_PG_CONFIG="$work/server/pg_config"
expect "pg_config of PostgreSQL 16" "OFF OFF OFF" "${lib[@]}" "${noPython[@]}" "${noCalc[@]}" \
    -DNDS_PG_CONFIG="$work/pg16/pg_config"
expect "pg_config that fails" "OFF OFF OFF" "${lib[@]}" "${noPython[@]}" "${noCalc[@]}" \
    -DNDS_PG_CONFIG="$work/broken/pg_config"
expect "no pg_config" "OFF OFF OFF" "${lib[@]}" "${noPython[@]}" "${noCalc[@]}" \
    -DNDS_PG_CONFIG="$work/none/pg_config"
expect "the extension asked for without the server headers" \
    "fails: No postgres.h in $work/client/include/server" "${lib[@]}" "${noPython[@]}" \
    "${noCalc[@]}" -DNDS_POSTGRES=ON -DNDS_PG_CONFIG="$work/client/pg_config"

expect "LibreOffice with its SDK" "OFF OFF ON" "${lib[@]}" "${noPostgres[@]}" "${noPython[@]}" \
    -DNDS_LIBREOFFICE_DIR="$work/lo"
expect "LibreOffice without the SDK's headers" "OFF OFF OFF" "${lib[@]}" "${noPostgres[@]}" \
    "${noPython[@]}" -DNDS_LIBREOFFICE_DIR="$work/lo-noheaders"

expect "Python with its headers and pybind11" "OFF ON OFF" "${lib[@]}" "${noPostgres[@]}" \
    "${noCalc[@]}"
expect "Python without pybind11" "OFF OFF OFF" "${lib[@]}" "${noPostgres[@]}" "${noCalc[@]}" \
    -DCMAKE_DISABLE_FIND_PACKAGE_pybind11=ON

# The window and nds alone, whatever else is there: the same stand-ins that
# turn the extension and the add-in on above.
expect "the preset run" "OFF OFF OFF" --preset run -DNDS_PG_CONFIG="$work/server/pg_config" \
    -DNDS_LIBREOFFICE_DIR="$work/lo"

if [ "$failures" -ne 0 ]; then
    echo "$failures case(s) failed" >&2
    exit 1
fi
echo "all $case cases passed"
