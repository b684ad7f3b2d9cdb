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
#   pe_checks.sh OBJDUMP version FILE VERSION [manifest]
#     The file's version resource says VERSION (a.b.c.d), in its fixed part
#     and in its texts, with the product's name; with manifest, the file
#     also carries the application manifest that Windows reads at start,
#     which declares the versions of Windows the program supports.
#   pe_checks.sh OBJDUMP timestamp TIME FILE...
#     Each file's PE header (and a DLL's export directory) has the time
#     TIME, the build's SOURCE_DATE_EPOCH, and not the time of its link.
#   pe_checks.sh OBJDUMP hardening FILE...
#     Each file has stack canaries (unstripped files only: the check reads
#     the symbol table).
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
    version)
        file=$1
        version=$2
        want=${3:-}
        rsrc=$(mktemp)
        trap 'rm -f "$rsrc"' EXIT
        "${objdump%objdump}objcopy" -O binary --only-section=.rsrc "$file" "$rsrc"
        python3 - "$rsrc" "$version" "$want" <<'PYTHON' || fail "$(basename "$file"): the resources"
import re, struct, sys
data = open(sys.argv[1], "rb").read()
version, want = sys.argv[2], sys.argv[3]
problems = []
# VS_FIXEDFILEINFO: its signature, then the structure's version, then the
# file's and the product's versions, two words each, major first.
fixed = data.find(struct.pack("<I", 0xFEEF04BD))
parts = [int(part) for part in version.split(".")]
expected = struct.pack("<IIII", parts[0] << 16 | parts[1], parts[2] << 16 | parts[3],
                       parts[0] << 16 | parts[1], parts[2] << 16 | parts[3])
if fixed < 0:
    problems.append("no version resource")
elif data[fixed + 8:fixed + 24] != expected:
    problems.append("the fixed version is not " + version)
text = data[:len(data) // 2 * 2].decode("utf-16-le", "replace")
for key, value in (("FileVersion", version), ("ProductVersion", version),
                   ("ProductName", "Подсчет НДС")):
    if not re.search(key + "\0+" + re.escape(value) + "\0", text):
        problems.append(f"no {key} {value}")
manifest = re.search(rb"<assembly.*?</assembly>", data, re.S)
if want == "manifest":
    if manifest is None:
        problems.append("no manifest")
    elif rb"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}" not in manifest.group(0):
        problems.append("the manifest has no supportedOS for Windows 10")
for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
PYTHON
        if [ "$want" = manifest ] &&
            ! "$objdump" -p "$file" | grep -A2 "Entry: ID: 0x000018" | grep "ID: 0x000001," >/dev/null; then
            fail "$(basename "$file"): the manifest is not resource 1 of type RT_MANIFEST"
        fi
        [ "$failures" -eq 0 ] || exit 1
        echo "$(basename "$file"): version $version${want:+, manifest}"
        ;;
    timestamp)
        expected=$(printf '%08x' "$1")
        shift
        for file in "$@"; do
            while read -r stamp; do
                [ "$stamp" = "$expected" ] ||
                    fail "$(basename "$file") has the time $stamp, not $expected"
            done < <("$objdump" -p "$file" | awk '
                /^Time\/Date\t/ { print "header" } /^Time\/Date stamp/ { print $NF }' |
                while read -r stamp; do
                    if [ "$stamp" = header ]; then
                        # The header's time, from the file itself: objdump
                        # shows it as a date in the local time zone.
                        offset=$(od -An -tu4 -j60 -N4 "$file" | tr -d ' ')
                        od -An -tx4 -j$((offset + 8)) -N4 "$file" | tr -d ' '
                    else
                        echo "$stamp"
                    fi
                done)
            echo "$(basename "$file"): time $expected"
        done
        [ "$failures" -eq 0 ] || exit 1
        ;;
    hardening)
        for file in "$@"; do
            "$objdump" -t "$file" | grep -w __stack_chk_fail >/dev/null ||
                fail "$(basename "$file") has no stack canaries (__stack_chk_fail)"
        done
        [ "$failures" -eq 0 ] || exit 1
        echo "stack canaries in: $*"
        ;;
    *)
        echo "usage: pe_checks.sh OBJDUMP exports DLL DEF | imports FILE... [-- ALSO...]" \
            "| version FILE VERSION [manifest] | timestamp TIME FILE... | hardening FILE..." >&2
        exit 2
        ;;
esac
