#!/usr/bin/env bash
# The layout of std::string in the names of libnds.so.2: abi/consumer.cpp,
# built for libstdc++'s usual layout, links and runs; built for the other
# (-D_GLIBCXX_USE_CXX11_ABI=0), it must fail to link, naming each function
# whose Result or reading it would have used with the wrong layout; and a
# program linked before the names carried the layout, made here by renaming
# its references back to the names without it, still runs.
# Usage: string_abi.sh LIBRARY INCLUDE_DIR GENERATED_INCLUDE_DIR CXX "CXXFLAGS"
set -euo pipefail

library=$1
include=$2
generated=$3
cxx=$4
read -ra flags <<<"$5"
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
compile=("$cxx" -std=c++20 "${flags[@]}" -I"$include" -I"$generated")
link=("$library" -Wl,-rpath,"$(dirname "$library")")
expected="180.00 1000.00 25"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The usual layout.
"${compile[@]}" -c "$here/abi/consumer.cpp" -o "$work/consumer.o"
"${compile[@]}" "$work/consumer.o" "${link[@]}" -o "$work/consumer"
output=$("$work/consumer")
[ "$output" = "$expected" ] || fail "the consumer prints '$output', not '$expected'"

# The other layout: no link, and each function named in the errors.
if "${compile[@]}" -D_GLIBCXX_USE_CXX11_ABI=0 "$here/abi/consumer.cpp" "${link[@]}" \
    -o "$work/old-layout" 2>"$work/link.log"; then
    fail "a consumer built with -D_GLIBCXX_USE_CXX11_ABI=0 links"
else
    for function in "nds::Calculate(" "nds::Calculate[" "nds::ReadAmount"; do
        grep -F "undefined reference" "$work/link.log" | grep -qF "$function" ||
            fail "the link error of the other layout does not name $function: $(cat "$work/link.log")"
    done
fi

# A program linked before: its references renamed to the names without the
# layout, which libnds.so.2 keeps.
renames=()
while read -r tagged; do
    renames+=(--redefine-sym "$tagged=${tagged//B5cxx11/}")
done < <(nm --undefined-only "$work/consumer.o" | awk '$2 ~ /^_ZN3nds/ && $2 ~ /B5cxx11/ { print $2 }' |
    grep -E '^_ZN3nds(9Calculate|10ReadAmount)')
[ "${#renames[@]}" -eq 6 ] || fail "the consumer has $((${#renames[@]} / 2)) tagged references, not 3"
objcopy "${renames[@]}" "$work/consumer.o" "$work/before.o"
"${compile[@]}" "$work/before.o" "${link[@]}" -o "$work/before"
output=$("$work/before")
[ "$output" = "$expected" ] || fail "a program linked before prints '$output', not '$expected'"
if nm --undefined-only "$work/before" | grep -E '_ZN3nds(9Calculate|10ReadAmount)' | grep -q B5cxx11; then
    fail "the renamed program still refers to a tagged name"
fi

[ "$failures" -eq 0 ] || exit 1
echo "the string layout is in the names; the names before it still run"
