#!/usr/bin/env bash
# Checks of the Windows build's files, read with mingw-w64's objdump.
#   pe_checks.sh OBJDUMP exports DLL DEF
#     The DLL exports exactly the names of the .def file: the public
#     interface, nothing of nds::detail, of an anonymous namespace or of the
#     standard library, and none of the interface left unmarked.
#   pe_checks.sh OBJDUMP imports FILE... [-- ALSO...]
#     Each file imports DLLs of Windows itself only, and ALSO (nds.dll for a
#     program that uses it): nothing of the compiler's run-time
#     (libstdc++-6.dll, libgcc_s_seh-1.dll, libwinpthread-1.dll), so that a
#     user's copy runs on a machine that has no MinGW.
set -euo pipefail

objdump=$1
check=$2
shift 2
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

exported_names() {
    "$objdump" -p "$1" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
        awk '$1 == "[" || $1 ~ /^\[/ { print $NF }' | sed '1{/Table/d}' | LC_ALL=C sort
}

case "$check" in
    exports)
        dll=$1
        def=$2
        mapfile -t exported < <(exported_names "$dll")
        mapfile -t listed < <(sed -n '/^EXPORTS/,$p' "$def" | awk 'NR > 1 && NF { print $1 }' |
            LC_ALL=C sort)
        [ "${#exported[@]}" -gt 0 ] || fail "$dll exports nothing"
        while read -r name; do
            fail "$dll exports $name ($(c++filt <<<"$name")), which $def does not list"
        done < <(comm -23 <(printf '%s\n' "${exported[@]}") <(printf '%s\n' "${listed[@]}"))
        while read -r name; do
            fail "$dll does not export $name ($(c++filt <<<"$name")), which $def lists"
        done < <(comm -13 <(printf '%s\n' "${exported[@]}") <(printf '%s\n' "${listed[@]}"))
        for name in "${exported[@]}"; do
            case "$(c++filt <<<"$name")" in
                *"nds::detail::"* | *"(anonymous namespace)"*) fail "$dll exports an internal name: $name" ;;
                nds::* | nds_[a-z]*) ;;
                *) fail "$dll exports a name outside nds: $name" ;;
            esac
        done
        [ "$failures" -eq 0 ] || exit 1
        echo "${#exported[@]} names, those of $def"
        ;;
    imports)
        files=()
        also=()
        while [ $# -gt 0 ] && [ "$1" != -- ]; do
            files+=("$1")
            shift
        done
        [ $# -gt 0 ] && shift
        also=("$@")
        for file in "${files[@]}"; do
            mapfile -t dlls < <("$objdump" -p "$file" | awk '/DLL Name:/ { print $3 }')
            [ "${#dlls[@]}" -gt 0 ] || fail "$file imports nothing: not a PE file?"
            for dll in "${dlls[@]}"; do
                case "${dll,,}" in
                    kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll | shell32.dll | \
                        ws2_32.dll | ucrtbase.dll | api-ms-win-*.dll) ;;
                    *)
                        if ! printf '%s\n' "${also[@]}" | grep -qixF "$dll"; then
                            fail "$(basename "$file") imports $dll, which Windows does not have"
                        fi
                        ;;
                esac
            done
            for wanted in "${also[@]}"; do
                printf '%s\n' "${dlls[@]}" | grep -qixF "$wanted" ||
                    fail "$(basename "$file") does not import $wanted"
            done
            echo "$(basename "$file"): ${dlls[*]}"
        done
        [ "$failures" -eq 0 ] || exit 1
        ;;
    *)
        echo "usage: pe_checks.sh OBJDUMP exports DLL DEF | imports FILE... [-- ALSO...]" >&2
        exit 2
        ;;
esac
