#!/usr/bin/env bash
# Checks that libnds.so.2 keeps the interface that programs were built
# against: abidiff of the library of the SONAME's first release (its ABI as
# abidw wrote it, abi/libnds.so.2.abi) against the built one may show added
# functions and variables, and nothing removed or changed. Exits 77 (the
# test's SKIP_RETURN_CODE) where abidiff is not installed.
# Usage: abi_additions.sh BASELINE LIBRARY
#
# The baseline was written from the library at commit 83319c4 with
#   abidw --no-show-locs --no-corpus-path --no-comp-dir-path \
#       --headers-dir include --headers-dir build/default/include \
#       --drop-private-types build/default/libnds.so.2
set -euo pipefail

baseline=$1
library=$2
command -v abidiff >/dev/null || {
    echo "abidiff is not installed (abigail-tools): skipped"
    exit 77
}
[ -f "$library" ] || {
    echo "FAIL: no library $library" >&2
    exit 1
}
# The baseline is the x86-64 library: another machine's has another ABI,
# and nothing was released for it to be compared with.
if ! readelf -h "$library" | grep -q 'Machine:.*X86-64'; then
    echo "not an x86-64 library, which the baseline is: skipped"
    exit 77
fi

# abidiff's status is a set of bits: 1 an error of its own, 2 a usage
# error, 4 a change of the ABI (additions too), 8 an incompatible change.
status=0
report=$(abidiff "$baseline" "$library") || status=$?
if ((status & 3)); then
    echo "FAIL: abidiff could not compare (status $status): $report" >&2
    exit 1
fi
failures=0
if ((status & 8)); then
    echo "FAIL: abidiff reports an incompatible change (status $status)" >&2
    failures=$((failures + 1))
fi
# A compatible change (a changed type that abidiff deems harmless to a
# caller, a removed symbol without debug information) keeps bit 8 clear:
# the summaries must still show nothing removed or changed.
while read -r line; do
    case "$line" in
        *"changes summary:"*)
            if grep -qE '(^|[^0-9])[1-9][0-9]* (Removed|Changed)' <<<"$line"; then
                echo "FAIL: $line" >&2
                failures=$((failures + 1))
            fi
            ;;
    esac
done <<<"$report"
grep -q "^Functions changes summary:" <<<"$report" || {
    echo "FAIL: abidiff gave no summary of the functions" >&2
    failures=$((failures + 1))
}
if [ "$failures" -ne 0 ]; then
    printf '%s\n' "$report" >&2
    exit 1
fi
grep -E "changes summary" <<<"$report"
